#include "platform/ui/QtDialogService.h"

#include <algorithm>

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QVBoxLayout>

#include "platform/dialogs/MessageDialog.h"
#include "platform/ui/BreakableText.h"
#include "platform/ui/UIThread.h"

namespace platform {

namespace {

QMessageBox::Icon iconFor(int icon) {
    switch (icon) {
        case 1:
            return QMessageBox::Warning;
        case 2:
            return QMessageBox::Critical;
        case 3:
            return QMessageBox::Question;
        default:
            return QMessageBox::Information;
    }
}

QWidget* dialogParent() {
    return QApplication::activeWindow();
}

std::optional<FolderItem> chosen(const QString& path) {
    if (path.isEmpty())
        return std::nullopt;
    return FolderItem(path.toStdString());
}

// The extension of a filter "Name (*.ext)", which a typed name without one receives.
QString suffixOf(const std::string& filter) {
    const QString text = QString::fromStdString(filter);
    const qsizetype star = text.indexOf("*.");
    if (star < 0)
        return {};
    const qsizetype end = text.indexOf(QRegularExpression("[ );]"), star);
    return text.mid(star + 2, end < 0 ? -1 : end - star - 2);
}

// Every dialog is shown by the user-interface thread; a worker waits for the answer.
template <class Result>
Result onUIThread(const std::function<Result()>& show) {
    Result result{};
    RunOnUIThread([&] { result = show(); });
    return result;
}

// An alert's buttons; the cancel and alternate ones only when visible. Escape presses
// the cancel button, or the action button when there is none.
struct AlertButtons {
    QPushButton* action = nullptr;
    QPushButton* cancel = nullptr;
    QPushButton* alternate = nullptr;

    QPushButton* escape() const { return cancel ? cancel : action; }

    DialogChoice choice(const QAbstractButton* clicked) const {
        if (cancel && clicked == cancel)
            return DialogChoice::Cancel;
        if (alternate && clicked == alternate)
            return DialogChoice::Alternate;
        return DialogChoice::Action;
    }
};

// `Box` is a QMessageBox or a QDialogButtonBox: both take buttons by the same roles.
template <class Box>
AlertButtons addButtons(Box& box, const MessageDialog& dialog) {
    AlertButtons buttons;
    buttons.action =
        box.addButton(QString::fromStdString(dialog.ActionButton.Caption), Box::AcceptRole);
    if (dialog.CancelButton.Visible)
        buttons.cancel =
            box.addButton(QString::fromStdString(dialog.CancelButton.Caption), Box::RejectRole);
    if (dialog.AlternateButton.Visible)
        buttons.alternate = box.addButton(QString::fromStdString(dialog.AlternateButton.Caption),
                                          Box::DestructiveRole);
    return buttons;
}

// About the width at which Qt's message box wraps its explanation.
constexpr int kExplanationWidth = 500;

// A word too long for a line, a file name or a path, breaks inside the dialog.
QString breakable(const QString& text) {
    return BreakableText(text, QFontMetrics(QApplication::font("QMessageBox")), kExplanationWidth);
}

QRect availableScreenArea() {
    const QWidget* parent = dialogParent();
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

// Qt's message box grows to hold its whole explanation, however tall: a list of a
// thousand names would push its buttons far below the screen. An explanation that
// would take more than half of the screen's height scrolls instead.
bool needsScrolling(const QString& explanation, const QRect& screen) {
    const QFontMetrics metrics(QApplication::font("QMessageBox"));
    const QRect wrapped = metrics.boundingRect(QRect(0, 0, kExplanationWidth, 0), Qt::TextWordWrap,
                                               breakable(explanation));
    return !screen.isEmpty() && wrapped.height() > screen.height() / 2;
}

DialogChoice showMessageBox(const MessageDialog& dialog, const QString& title) {
    QMessageBox box(iconFor(dialog.Icon), title, breakable(QString::fromStdString(dialog.Message)),
                    QMessageBox::NoButton, dialogParent());
    box.setInformativeText(breakable(QString::fromStdString(dialog.Explanation)));
    const AlertButtons buttons = addButtons(box, dialog);
    box.setDefaultButton(buttons.action);
    box.setEscapeButton(buttons.escape());
    box.exec();
    return buttons.choice(box.clickedButton());
}

// The alert laid out as the message box lays it out, its explanation in a read-only
// text area that scrolls, in a dialog four fifths of the screen's height.
DialogChoice showScrollingAlert(const MessageDialog& dialog, const QRect& screen,
                                const QString& title) {
    QDialog box(dialogParent());
    box.setWindowTitle(title);
    auto* icon = new QLabel;
    icon->setPixmap(QMessageBox(iconFor(dialog.Icon), QString(), QString()).iconPixmap());
    icon->setAlignment(Qt::AlignTop);
    auto* message = new QLabel(breakable(QString::fromStdString(dialog.Message)));
    message->setWordWrap(true);
    auto* explanation = new QPlainTextEdit(QString::fromStdString(dialog.Explanation));
    explanation->setReadOnly(true);
    explanation->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // The buttons are the dialog's before the action button is made its default: a button
    // made default outside a dialog is not the dialog's default, and a button that once
    // held the focus then stays drawn as the default when the text area takes the focus,
    // and Return there presses it.
    auto* buttonBox = new QDialogButtonBox(&box);
    const AlertButtons buttons = addButtons(*buttonBox, dialog);
    buttons.action->setDefault(true);
    QAbstractButton* clicked = nullptr;
    QObject::connect(buttonBox, &QDialogButtonBox::clicked, &box, [&](QAbstractButton* button) {
        clicked = button;
        box.accept();
    });

    auto* text = new QVBoxLayout;
    text->addWidget(message);
    text->addWidget(explanation, 1);
    auto* top = new QHBoxLayout;
    top->addWidget(icon);
    top->addLayout(text, 1);
    auto* layout = new QVBoxLayout(&box);
    layout->addLayout(top, 1);
    layout->addWidget(buttonBox);
    box.resize(std::max(box.sizeHint().width(), kExplanationWidth), screen.height() * 4 / 5);
    box.exec();
    return buttons.choice(clicked ? clicked : buttons.escape());
}

}  // namespace

QtDialogService::QtDialogService(std::string title) : title_(std::move(title)) {}

DialogChoice QtDialogService::ShowAlert(const MessageDialog& dialog) {
    return onUIThread<DialogChoice>([&] {
        const QRect screen = availableScreenArea();
        if (needsScrolling(QString::fromStdString(dialog.Explanation), screen))
            return showScrollingAlert(dialog, screen, title());
        return showMessageBox(dialog, title());
    });
}

void QtDialogService::ShowMessage(const std::string& text) {
    RunOnUIThread([&] {
        QMessageBox box(QMessageBox::NoIcon, title(), breakable(QString::fromStdString(text)),
                        QMessageBox::Ok, dialogParent());
        box.exec();
    });
}

std::optional<FolderItem> QtDialogService::ChooseOpenFile(const std::string& filter) {
    return onUIThread<std::optional<FolderItem>>([&] {
        return chosen(QFileDialog::getOpenFileName(dialogParent(), title(), QString(),
                                                   QString::fromStdString(filter)));
    });
}

std::optional<FolderItem> QtDialogService::ChooseSaveFile(const std::string& filter,
                                                          const std::string& defaultName) {
    return onUIThread<std::optional<FolderItem>>([&]() -> std::optional<FolderItem> {
        QFileDialog dialog(dialogParent(), title(), QString(), QString::fromStdString(filter));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(suffixOf(filter));
        dialog.selectFile(QString::fromStdString(defaultName));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return chosen(dialog.selectedFiles().first());
    });
}

// Qt's own dialog, so that the prompt and the action button's caption are shown. Its
// title names what is chosen ("Maps Folder"); only an untitled one takes the program's.
std::optional<FolderItem> QtDialogService::ChooseFolder(const std::string& title,
                                                        const std::string& prompt,
                                                        const std::string& actionCaption) {
    return onUIThread<std::optional<FolderItem>>([&]() -> std::optional<FolderItem> {
        QFileDialog dialog(dialogParent(),
                           title.empty() ? this->title() : QString::fromStdString(title));
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
        dialog.setLabelText(QFileDialog::FileName, QString::fromStdString(prompt));
        if (!actionCaption.empty())
            dialog.setLabelText(QFileDialog::Accept, QString::fromStdString(actionCaption));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return chosen(dialog.selectedFiles().first());
    });
}

QString QtDialogService::title() const {
    return QString::fromStdString(title_);
}

}  // namespace platform
