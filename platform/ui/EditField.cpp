#include "platform/ui/EditField.h"

#include <QLineEdit>
#include <QPlainTextEdit>

#include "platform/ui/Application.h"

namespace platform {

namespace {
// The framework ends lines with a carriage return; Qt's fields use line feeds.
QString toQt(const std::string& text) {
    QString result = QString::fromStdString(text);
    result.replace("\r\n", "\n");
    result.replace('\r', '\n');
    return result;
}
}  // namespace

EditField::EditField(ControlOwner& owner, std::string name)
    : RectControl(&owner, std::move(name), makeWidget(false)) {
    connectTextChange();
    applySettings();
}

QWidget* EditField::makeWidget(bool multiLine) {
    if (!multiLine)
        return new QLineEdit;
    auto* area = new QPlainTextEdit;
    area->setTabChangesFocus(true);
    return area;
}

void EditField::connectTextChange() {
    const auto changed = [this] {
        if (TextChange)
            RaiseGuarded(TextChange);
    };
    if (line())
        QObject::connect(line(), &QLineEdit::textChanged, Receiver(), changed);
    else
        QObject::connect(area(), &QPlainTextEdit::textChanged, Receiver(), changed);
}

QLineEdit* EditField::line() const {
    return qobject_cast<QLineEdit*>(widget());
}

QPlainTextEdit* EditField::area() const {
    return qobject_cast<QPlainTextEdit*>(widget());
}

std::string EditField::Text() const {
    return (line() ? line()->text() : area()->toPlainText()).toStdString();
}

void EditField::SetText(const std::string& text) {
    if (line())
        line()->setText(toQt(text));
    else
        area()->setPlainText(toQt(text));
}

void EditField::SetReadOnly(bool readOnly) {
    readOnly_ = readOnly;
    applySettings();
}

void EditField::SetMultiLine(bool multiLine) {
    if (multiLine == multiLine_)
        return;
    const std::string text = Text();
    multiLine_ = multiLine;
    ReplaceWidget(makeWidget(multiLine));
    connectTextChange();
    SetText(text);
    applySettings();
}

void EditField::SetScrollBarVertical(bool shown) {
    scrollVertical_ = shown;
    applySettings();
}

void EditField::SetScrollBarHorizontal(bool shown) {
    scrollHorizontal_ = shown;
    applySettings();
}

// A field's scroll bar, when it has one, is always shown, also with nothing to scroll,
// as the framework's fields draw it.
void EditField::applySettings() {
    if (line()) {
        line()->setReadOnly(readOnly_);
        return;
    }
    area()->setReadOnly(readOnly_);
    // A read-only area that keeps a caret and keyboard selection shows where the focus
    // is, and its text can be read through and copied from the keyboard.
    if (readOnly_)
        area()->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    area()->setVerticalScrollBarPolicy(scrollVertical_ ? Qt::ScrollBarAlwaysOn
                                                       : Qt::ScrollBarAlwaysOff);
    area()->setHorizontalScrollBarPolicy(scrollHorizontal_ ? Qt::ScrollBarAlwaysOn
                                                           : Qt::ScrollBarAlwaysOff);
    area()->setLineWrapMode(scrollHorizontal_ ? QPlainTextEdit::NoWrap
                                              : QPlainTextEdit::WidgetWidth);
}

}  // namespace platform
