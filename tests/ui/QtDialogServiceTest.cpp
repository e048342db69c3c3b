/*
 * Drives the Qt dialog service through real modal dialogs. A modal call blocks the test until the
 * dialog closes, so each test first starts a short timer that fires inside the dialog's own event
 * loop, inspects the active modal widget and closes it. The helper or timer must therefore exist
 * before the call that shows the dialog, and what it noted is checked once the call has returned.
 * The fixture installs the service under test for the free dialog functions and puts the earlier
 * one back afterwards.
 */
#include <atomic>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QThread>
#include <QTimer>

#include "platform/dialogs/MessageDialog.h"
#include "platform/ui/Application.h"
#include "platform/ui/QtDialogService.h"
#include "platform/ui/Thread.h"
#include "platform/ui/Window.h"
#include "tests/support/TempFolder.h"

using namespace platform;

namespace {

// Answers the next message box that the user-interface thread shows by pressing the
// button with `caption`, and notes what it saw.
struct DialogAnswerer {
    // Compared with the button's text as it stands, so it must match exactly.
    QString caption;
    QString text;
    bool onUIThread = false;
    bool workerWasWaiting = false;
    // Left null where no worker takes part; workerWasWaiting then stays false.
    const std::atomic<bool>* workerDone = nullptr;
    QTimer timer;

    explicit DialogAnswerer(QString press) : caption(std::move(press)) {
        timer.setInterval(5);
        // The slot captures this, so the object must stay where it was built; the QTimer member
        // already rules out copying it.
        QObject::connect(&timer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            // Stopped before the click, so that one answerer answers one box and a later tick
            // can't press a button in another.
            timer.stop();
            text = box->text() + "|" + box->informativeText();
            onUIThread =
                box->thread() == qApp->thread() && QThread::currentThread() == qApp->thread();
            // Read before the button is pressed: a worker that is still blocked in its alert can't
            // have set the flag yet.
            workerWasWaiting = workerDone && !*workerDone;
            for (QAbstractButton* button : box->buttons()) {
                if (button->text() == caption)
                    button->click();
            }
        });
        timer.start();
    }
};

struct ServiceFixture : testing::Test {
    QtDialogService service{"Quarvelt"};
    // Members are initialised in the order of declaration, so service exists before it is
    // installed here. The destructor's body runs before members are destroyed, so the earlier
    // service is back in place before this one goes.
    DialogService* previous = InstallDialogService(&service);
    ~ServiceFixture() override { InstallDialogService(previous); }
};

TEST_F(ServiceFixture, AlertFromTheWorkerIsShownByTheUIThreadWhileTheWorkerWaits) {
    std::atomic<bool> done{false};
    DialogAnswerer answerer("Overwrite");
    answerer.workerDone = &done;
    // Starts as a value other than the expected Alternate, so the check fails if the worker never
    // stores its answer.
    DialogChoice choice = DialogChoice::Action;
    Window window;
    Thread* worker = new Thread(window, "worker");
    // The lambda holds references to locals of the test, which is sound because Wait returns
    // before they go out of scope.
    worker->RunEvent = [&] {
        MessageDialog alert;
        alert.Icon = 1;
        alert.Message = "Conflict";
        alert.Explanation = "two patches";
        alert.ActionButton.Caption = "Uninstall";
        alert.CancelButton.Visible = true;
        alert.AlternateButton = {"Overwrite", true};
        choice = alert.ShowModalChoice();
        // Set only after the alert has returned, which makes false mean that the worker is still
        // waiting for its answer.
        done = true;
    };
    worker->Run();
    // Both the alert and the answerer's timer need the user-interface thread, so this wait has to
    // keep handling events; a plain blocking join would leave the worker waiting for ever.
    worker->Wait();
    EXPECT_EQ(choice, DialogChoice::Alternate);
    EXPECT_EQ(answerer.text, "Conflict|two patches");
    EXPECT_TRUE(answerer.onUIThread);
    EXPECT_TRUE(answerer.workerWasWaiting);
}

// Answers the next file dialog with `answer` (cancels it when empty) and notes it.
struct FileDialogAnswerer {
    QString answer;
    QString title;
    QString acceptCaption;
    QString prompt;
    QTimer timer;

    explicit FileDialogAnswerer(QString choose) : answer(std::move(choose)) {
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // One answerer serves one dialog, and the captions are read before the dialog is
            // closed.
            timer.stop();
            title = dialog->windowTitle();
            acceptCaption = dialog->labelText(QFileDialog::Accept);
            prompt = dialog->labelText(QFileDialog::FileName);
            if (answer.isEmpty()) {
                dialog->reject();
                return;
            }
            dialog->selectFile(answer);
            // QDialog's accept is public where QFileDialog's is protected. The call is virtual, so
            // QFileDialog's own version still runs and handles the selected name.
            static_cast<QDialog*>(dialog)->accept();  // QFileDialog hides it
        });
        timer.start();
    }
};

TEST_F(ServiceFixture, SaveDialogGivesTheFilterExtensionToATypedName) {
    testing_support::TempFolder folder;
    // The name has no extension: "out" must come back as "out.qv", with the ending taken from the
    // filter's "*.qv" and not from the suggested "myPatch.qv".
    const QString typed = QString::fromStdString(folder.child("out").AbsolutePath());
    FileDialogAnswerer answerer(typed);
    const auto file = GetSaveFolderItem("Quarvelt Package (*.qv)", "myPatch.qv");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->Name(), "out.qv");
}

TEST_F(ServiceFixture, CancelledFileDialogsGiveNone) {
    {
        // The inner scope destroys this answerer and its timer before the second one starts.
        FileDialogAnswerer answerer("");
        EXPECT_FALSE(GetOpenFolderItem("Halo Map File (*.map)"));
    }
    FileDialogAnswerer answerer("");
    EXPECT_FALSE(SelectFolder("Maps Folder", "Select the maps folder for this library", "Select"));
    // The three arguments of SelectFolder land in different places: the window title, the label of
    // the file name field and the caption of the accept button.
    EXPECT_EQ(answerer.title, "Maps Folder");
    EXPECT_EQ(answerer.acceptCaption, "Select");
    EXPECT_EQ(answerer.prompt, "Select the maps folder for this library");
}

TEST_F(ServiceFixture, SelectFolderGivesTheChosenFolder) {
    testing_support::TempFolder folder;
    const platform::FolderItem maps = folder.makeFolder("maps");
    // The absolute path is needed because the dialog may open in some other folder.
    FileDialogAnswerer answerer(QString::fromStdString(maps.AbsolutePath()));
    const auto chosen = SelectFolder("Maps Folder", "Select", "Select");
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->Name(), "maps");
}

// Runs `look` on the next dialog shown (with a QDialog of kind `Dialog`), once, while it
// lives.
template <class Dialog>
class OnNextDialog {
public:
    explicit OnNextDialog(std::function<void(Dialog&)> look) : look_(std::move(look)) {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            // The cast filters by type: with QDialog it takes whichever dialog is active, with
            // QMessageBox it passes over dialogs of other classes and keeps polling.
            auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            timer_.stop();
            // The callback has to close the dialog, or the modal call that shows it won't return.
            look_(*dialog);
        });
        timer_.start();
    }

private:
    std::function<void(Dialog&)> look_;
    QTimer timer_;
};

// A conflict alert that lists `names`, one per line.
MessageDialog conflictAlert(const std::vector<std::string>& names) {
    MessageDialog alert;
    alert.Icon = 1;
    alert.Message = "Alert: Some of your active mods are also applied to this map";
    alert.Explanation =
        "You can choose to uninstall the already installed mods.\nThe following "
        "mods are also applied to this map:";
    // The line break goes before each name, so the list starts on its own line below the heading
    // and the text doesn't end in an empty line.
    for (const std::string& name : names)
        alert.Explanation += "\n" + name;
    alert.ActionButton.Caption = "Uninstall";
    alert.CancelButton.Visible = true;
    alert.AlternateButton = {"Overwrite", true};
    return alert;
}

// A conflict alert whose explanation scrolls: a thousand package names.
MessageDialog longAlert() {
    std::vector<std::string> names;
    // Gives "mod number 0.qv" to "mod number 999.qv", enough lines to outgrow a screen.
    for (int i = 0; i < 1000; ++i)
        names.push_back("mod number " + std::to_string(i) + ".qv");
    return conflictAlert(names);
}

// A conflict alert that lists a thousand packages, one per line, still fits the
// screen with its buttons on it: the list scrolls.
TEST_F(ServiceFixture, AnAlertTallerThanTheScreenScrollsItsExplanation) {
    const MessageDialog alert = longAlert();

    QRect screen;
    QRect frame;
    std::map<QString, QRect> buttons;
    QString message;
    QString explanation;
    // Everything is copied out here because the dialog is only sure to exist while the callback
    // runs; the checks follow after it has closed.
    const OnNextDialog<QDialog> look([&](QDialog& dialog) {
        screen = dialog.screen()->availableGeometry();
        frame = dialog.frameGeometry();
        // The texts of all labels are joined, so the later comparison with Message also proves
        // that no label repeats the explanation or adds other words.
        for (const QLabel* label : dialog.findChildren<QLabel*>())
            message += label->text();
        if (const auto* text = dialog.findChild<QPlainTextEdit*>())
            explanation = text->toPlainText();
        // A button's position is relative to its parent, while the screen's rectangle is in global
        // coordinates, hence the mapping.
        for (QPushButton* button : dialog.findChildren<QPushButton*>())
            buttons[button->text()] = QRect(button->mapToGlobal(QPoint(0, 0)), button->size());
        for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
            if (button->text() == "Overwrite")
                button->click();
        }
    });
    EXPECT_EQ(alert.ShowModalChoice(), DialogChoice::Alternate);

    EXPECT_TRUE(screen.contains(frame)) << frame.height() << " px tall";
    // Uninstall, Cancel and Overwrite. The map is keyed by caption, so two buttons with the same
    // caption would count once.
    ASSERT_EQ(buttons.size(), 3u);
    for (const auto& [caption, place] : buttons)
        EXPECT_TRUE(screen.contains(place)) << caption.toStdString();
    EXPECT_EQ(message.toStdString(), alert.Message);
    EXPECT_EQ(explanation.toStdString(), alert.Explanation);
}

// Return presses the focused button, and the default "Uninstall" while no button has the
// focus, as in Qt's message box; the default is drawn on the button that Return presses.
TEST_F(ServiceFixture, ReturnInTheScrollingAlertPressesTheFocusedButtonOrElseTheDefault) {
    struct Case {
        QString returnAt;  // a button's caption, or "text" for the explanation
        DialogChoice expected;
    };
    for (const Case& c :
         {Case{"text", DialogChoice::Action}, Case{"Overwrite", DialogChoice::Alternate},
          Case{"Cancel", DialogChoice::Cancel}, Case{"Uninstall", DialogChoice::Action}}) {
        SCOPED_TRACE(c.returnAt.toStdString());
        std::vector<std::string> stops;  // the focus and the default, at first and after each Tab
        QTimer timer;
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            // The text box marks the scrolling form of the alert, so the timer keeps polling until
            // that one is up.
            if (!dialog || !dialog->findChild<QPlainTextEdit*>())
                return;
            timer.stop();
            // Key presses go to the focus widget, and the application has one only while one of
            // its windows is active.
            dialog->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
            const auto focused = [] {
                QWidget* focus = QApplication::focusWidget();
                if (const auto* button = qobject_cast<QPushButton*>(focus))
                    return button->text();
                return QString(qobject_cast<QPlainTextEdit*>(focus) ? "text" : "other");
            };
            const auto note = [&] {
                QString drawn;
                // The captions of all default buttons are joined, so two defaults at once would
                // show up as a run-together name and fail the comparison.
                for (const QPushButton* button : dialog->findChildren<QPushButton*>()) {
                    if (button->isDefault())
                        drawn += button->text();
                }
                stops.push_back((focused() + ", default " + drawn).toStdString());
            };
            note();
            // Once round from the default button, then on to where Return is pressed.
            while (stops.size() < 5 || (focused() != c.returnAt && stops.size() < 10)) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                note();
            }
            // This also closes the alert; with the focus in the text it has to work through the
            // default button, so "text" expects Action.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        });
        timer.start();
        EXPECT_EQ(longAlert().ShowModalChoice(), c.expected);
        // Guards begin() + 5 below, which would run past the end of a shorter vector.
        ASSERT_GE(stops.size(), 5u);
        // Only the first round is compared, since the number of later stops differs from case to
        // case.
        EXPECT_EQ(
            std::vector<std::string>(stops.begin(), stops.begin() + 5),
            (std::vector<std::string>{"Uninstall, default Uninstall",
                                      "Overwrite, default Overwrite", "Cancel, default Cancel",
                                      "text, default Uninstall", "Uninstall, default Uninstall"}));
    }
}

// Every dialog carries the program's name; a folder dialog keeps the title it is given.
TEST_F(ServiceFixture, DialogsAreTitledWithTheProgramsName) {
    std::vector<QString> titles;
    QTimer timer;
    timer.setInterval(5);
    // Unlike the helpers above, this timer isn't stopped: it rejects each of the six dialogs in
    // turn and notes one title for each.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        titles.push_back(dialog->windowTitle());
        dialog->reject();
    });
    timer.start();
    MessageDialog alert;
    alert.Message = "Error";
    alert.Explanation = "Could not read the patch file";
    alert.ShowModalChoice();
    // The scrolling alert is tried as well as the short one, because it is laid out differently
    // and must carry the title too.
    longAlert().ShowModalChoice();
    MsgBox("Patch installed successfully");
    GetOpenFolderItem("Quarvelt Package (*.qv)");
    GetSaveFolderItem("Quarvelt Package (*.qv)", "myPatch.qv");
    SelectFolder("Maps Folder", "Select the maps folder for this library", "Select");
    EXPECT_EQ(titles, (std::vector<QString>{"Quarvelt", "Quarvelt", "Quarvelt", "Quarvelt",
                                            "Quarvelt", "Maps Folder"}));
}

// Two 250-byte names without a blank: each breaks inside the screen instead of taking
// the alert past its edge, and reads whole.
TEST_F(ServiceFixture, AnAlertWithTwoLongNamesStaysInsideTheScreen) {
    // 247 letters and the three characters of ".qv" make 250.
    const std::string first = std::string(247, 'a') + ".qv";
    const std::string second = std::string(247, 'b') + ".qv";
    const MessageDialog alert = conflictAlert({first, second});

    QRect screen;
    QRect frame;
    QString shown;
    std::vector<std::string> cutLabels;
    const OnNextDialog<QMessageBox> look([&](QMessageBox& box) {
        screen = box.screen()->availableGeometry();
        frame = box.frameGeometry();
        for (const QLabel* label : box.findChildren<QLabel*>()) {
            // A label without text, such as one that holds only an icon, has nothing that could be
            // cut.
            if (label->text().isEmpty())
                continue;
            shown += label->text() + "\n";
            // A label counts as cut if it needs more width than it was given, or more height than
            // it has once its text is wrapped to that width.
            if (label->minimumSizeHint().width() > label->width() ||
                label->heightForWidth(label->width()) > label->height())
                cutLabels.push_back(label->text().left(30).toStdString());
        }
        box.reject();
    });
    alert.ShowModalChoice();

    EXPECT_TRUE(screen.contains(frame)) << frame.width() << " px wide on " << screen.width();
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty vector.
    EXPECT_TRUE(cutLabels.empty()) << cutLabels.front();
    // U+200B is the zero-width space, an invisible place where a line may break. Any that were put
    // into the names are taken out, so that the names can be found whole.
    shown.remove(QChar(0x200B));
    EXPECT_TRUE(shown.contains(QString::fromStdString(first)));
    EXPECT_TRUE(shown.contains(QString::fromStdString(second)));
}

TEST_F(ServiceFixture, AlertWithCancelVisible) {
    DialogAnswerer answerer("Cancel");
    MessageDialog alert;
    alert.CancelButton.Visible = true;
    EXPECT_EQ(alert.ShowModalChoice(), DialogChoice::Cancel);
}

}  // namespace
