#include "platform/ui/QtDialogService.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>

#include "platform/dialogs/MessageDialog.h"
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

}  // namespace

DialogChoice QtDialogService::ShowAlert(const MessageDialog& dialog) {
    return onUIThread<DialogChoice>([&] {
        QMessageBox box(iconFor(dialog.Icon), QString(), QString::fromStdString(dialog.Message),
                        QMessageBox::NoButton, dialogParent());
        box.setInformativeText(QString::fromStdString(dialog.Explanation));
        QPushButton* action = box.addButton(QString::fromStdString(dialog.ActionButton.Caption),
                                            QMessageBox::AcceptRole);
        QPushButton* cancel =
            dialog.CancelButton.Visible
                ? box.addButton(QString::fromStdString(dialog.CancelButton.Caption),
                                QMessageBox::RejectRole)
                : nullptr;
        QPushButton* alternate =
            dialog.AlternateButton.Visible
                ? box.addButton(QString::fromStdString(dialog.AlternateButton.Caption),
                                QMessageBox::DestructiveRole)
                : nullptr;
        box.setDefaultButton(action);
        box.setEscapeButton(cancel ? cancel : action);
        box.exec();
        if (cancel && box.clickedButton() == cancel)
            return DialogChoice::Cancel;
        if (alternate && box.clickedButton() == alternate)
            return DialogChoice::Alternate;
        return DialogChoice::Action;
    });
}

void QtDialogService::ShowMessage(const std::string& text) {
    RunOnUIThread([&] {
        QMessageBox box(QMessageBox::NoIcon, QString(), QString::fromStdString(text),
                        QMessageBox::Ok, dialogParent());
        box.exec();
    });
}

std::optional<FolderItem> QtDialogService::ChooseOpenFile(const std::string& filter) {
    return onUIThread<std::optional<FolderItem>>([&] {
        return chosen(QFileDialog::getOpenFileName(dialogParent(), QString(), QString(),
                                                   QString::fromStdString(filter)));
    });
}

std::optional<FolderItem> QtDialogService::ChooseSaveFile(const std::string& filter,
                                                          const std::string& defaultName) {
    return onUIThread<std::optional<FolderItem>>([&]() -> std::optional<FolderItem> {
        QFileDialog dialog(dialogParent(), QString(), QString(), QString::fromStdString(filter));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(suffixOf(filter));
        dialog.selectFile(QString::fromStdString(defaultName));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return chosen(dialog.selectedFiles().first());
    });
}

// Qt's own dialog, so that the prompt and the action button's caption are shown.
std::optional<FolderItem> QtDialogService::ChooseFolder(const std::string& title,
                                                        const std::string& prompt,
                                                        const std::string& actionCaption) {
    return onUIThread<std::optional<FolderItem>>([&]() -> std::optional<FolderItem> {
        QFileDialog dialog(dialogParent(), QString::fromStdString(title));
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

}  // namespace platform
