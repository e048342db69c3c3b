/*
 * Shows text in a Qt label, keeping the caller's string unchanged in text_ while the label gets a
 * copy with uniform line breaks. Alignment combines the horizontal choice with a vertical one that
 * depends on multiLine_.
 */
#include "platform/ui/StaticText.h"

#include <QLabel>

namespace platform {

StaticText::StaticText(ControlOwner& owner, std::string name)
    : RectControl(&owner, std::move(name), new QLabel) {
    label()->setTextFormat(Qt::PlainText);
    SetTextAlign(0);
}

QLabel* StaticText::label() const {
    return static_cast<QLabel*>(widget());
}

void StaticText::SetText(const std::string& text) {
    text_ = text;
    QString shown = QString::fromStdString(text);
    // Pairs go first; otherwise "a\r\nb" would become "a\n\nb", with an extra blank line.
    shown.replace("\r\n", "\n");
    shown.replace('\r', '\n');
    label()->setText(shown);
}

void StaticText::SetMultiLine(bool multiLine) {
    multiLine_ = multiLine;
    label()->setWordWrap(multiLine);
    // Reapplied because multi-line text sits at the top and single-line text is centred
    // vertically.
    SetTextAlign(align_);
}

void StaticText::SetTextAlign(int align) {
    align_ = align;
    Qt::Alignment horizontal = align == 1   ? Qt::AlignHCenter
                               : align == 2 ? Qt::AlignRight
                                            : Qt::AlignLeft;
    label()->setAlignment(horizontal | (multiLine_ ? Qt::AlignTop : Qt::AlignVCenter));
}

void StaticText::SetTextColor(Color color) {
    QPalette palette = label()->palette();
    palette.setColor(QPalette::WindowText, QColor(color.Red, color.Green, color.Blue));
    label()->setPalette(palette);
}

}  // namespace platform
