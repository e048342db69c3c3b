/*
 * Runs the real program inside the test process, against a temporary application folder, and
 * checks how it starts, what it shows and how it ends. A test hands a callback to a helper that
 * queues it and then enters the program; the callback inspects the window and must bring about the
 * quit, and the checks on what it gathered follow once the program has returned. The application
 * folder is process-wide state, so it has to be switched before a run or a lock probe and put back
 * afterwards. The lock tests first put something at the lock file's name, or fork a process that
 * holds the lock, and then compare the run's outcome and the folder's contents with what is
 * expected.
 */
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <QAction>
#include <QCoreApplication>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "app/App.h"
#include "app/DataFolderLock.h"
#include "app/MainWindow.h"
#include "app/MenuBar1.h"
#include "app/Pictures.h"
#include "app/Startup.h"
#include "engine/DataFolder.h"
#include "platform/dialogs/ScriptedDialogService.h"
#include "platform/files/FolderItem.h"
#include "platform/files/TextOutputStream.h"
#include "platform/ui/Application.h"
#include "platform/ui/MenuBar.h"
#include "platform/ui/Panels.h"
#include "platform/ui/QtDialogService.h"
#include "tests/app/AppTesting.h"
#include "tests/support/Fifo.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WriteProtection.h"

namespace {

// Runs the program; `whileRunning` runs once its event loop has started. A run that
// does not end within ten seconds is ended with status 99.
int runProgram(const std::function<void()>& whileRunning) {
    // Watchdog and callback are both set up before Run, because Run does not return until the
    // program is over. A callback that fails to end the program shows up as status 99 where the
    // tests expect 0.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    watchdog.start(10000);
    // Bound to the watchdog: a run that never starts its loop leaves nothing queued.
    QTimer::singleShot(0, &watchdog, whileRunning);
    return quarvelt::Run();
}

platform::Window& onlyWindow() {
    // at() throws when no window is open, so a callback that runs without one fails instead of
    // reading past the end.
    return *platform::Window::All().at(0);
}

using platform::FolderItem;
using quarvelt::DataFolderLock;

// A folder of the program's own, holding an empty Data folder, while it lives.
class ProgramFolder {
public:
    // The members are initialised before this body runs, so the old folder is already saved and
    // Data already exists when the switch happens.
    ProgramFolder() { platform::SetApplicationFolder(temp_.item()); }
    // Runs before the members are destroyed, so the application folder no longer points at the
    // temporary folder when that goes away.
    ~ProgramFolder() { platform::SetApplicationFolder(previous_); }
    // A copy's destructor would switch the application folder back while the first object still
    // relies on it.
    ProgramFolder(const ProgramFolder&) = delete;
    ProgramFolder& operator=(const ProgramFolder&) = delete;

    const FolderItem& data() const { return data_; }

private:
    // The order of these members matters: this one must read the old folder before the constructor
    // changes it, and data_ is made inside temp_.
    FolderItem previous_ = platform::ApplicationFolder();
    testing_support::TempFolder temp_;
    FolderItem data_ = temp_.makeFolder("Data");
};

class Startup : public testing::Test {
protected:
    // Built anew for each test, so a test starts with an empty Data folder, while several runs
    // within one test share it.
    ProgramFolder folder;
};

// The shortcut is kept twice, as the item's own text and as the key sequence Qt reacts to, for
// example "Cmd+Q" beside Ctrl+Q. Equality covers all four members, so a mismatch in either form
// fails.
struct MenuEntry {
    std::string name, caption, shortcut;
    QKeySequence keys;
    bool operator==(const MenuEntry&) const = default;
};

// Goes one level deep and keeps separators, whose caption is "-", so comparing the result checks
// number and order as well as content.
std::vector<MenuEntry> entriesOf(const platform::MenuItem& menu) {
    std::vector<MenuEntry> entries;
    for (int i = 0; i < menu.Count(); ++i) {
        const platform::MenuItem& item = menu.Item(i);
        entries.push_back(
            {item.Name(), item.Text(), item.KeyboardShortcut(), item.action()->shortcut()});
    }
    return entries;
}

TEST_F(Startup, OpensOneWindowOnItsInfoTabAndQuitEndsTheRunWithZero) {
    std::vector<std::string> titles;
    int page = -1;
    bool visible = false;
    bool sharedBar = false;
    std::vector<std::string> barTitles;
    std::vector<std::string> accessedItems;
    // The callback only fills locals declared outside it. The window is gone once the run ends, so
    // whatever is to be checked must be copied out here.
    const int status = runProgram([&] {
        for (platform::Window* window : platform::Window::All())
            titles.push_back(window->Title());
        // The cast to a reference throws if the window is of another class, so the members used
        // below are known to exist.
        auto& window = dynamic_cast<quarvelt::main&>(onlyWindow());
        page = window.TabPanel1->Value();
        visible = window.Visible();
        // Compares addresses: the window, the application and the singleton must share one menu
        // bar object, not hold equal ones.
        sharedBar = window.MenuBar() == platform::Application::Instance()->MenuBar() &&
                    window.MenuBar() == &quarvelt::MenuBar1::Instance();
        for (QAction* menu : window.widget()->menuBar()->actions())
            barTitles.push_back(menu->text().toStdString());
        // The order is that of this list, not of the menus. A null accessor is recorded as "none",
        // so it appears as a difference in the comparison below instead of crashing here.
        for (platform::MenuItem* item :
             {window.EditMenu(), window.EditSelectAll(), window.UntitledMenu0(), window.EditClear(),
              window.EditPaste(), window.EditCopy(), window.EditCut(), window.UntitledMenu1(),
              window.EditUndo(), window.FileMenu(), window.FileQuit()})
            accessedItems.push_back(item ? item->Name() : "none");
        // Must come last, since it ends the run; it triggers the same action that choosing the
        // item in the menu does.
        window.FileQuit()->action()->trigger();
    });

    EXPECT_EQ(status, 0);
    EXPECT_EQ(titles, std::vector<std::string>{"The Quarvelt"});
    EXPECT_EQ(page, quarvelt::main::InfoPage);
    EXPECT_TRUE(visible);
    EXPECT_TRUE(sharedBar);
    EXPECT_EQ(barTitles, (std::vector<std::string>{"&File", "&Edit"}));
    EXPECT_EQ(accessedItems,
              (std::vector<std::string>{"EditMenu", "EditSelectAll", "UntitledMenu0", "EditClear",
                                        "EditPaste", "EditCopy", "EditCut", "UntitledMenu1",
                                        "EditUndo", "FileMenu", "FileQuit"}));
    EXPECT_TRUE(platform::Window::All().empty()) << "the window is released at exit";
}

TEST_F(Startup, ClosingTheMainWindowEndsTheRunWithZero) {
    // No menu item takes part: closing the one window must be enough to end the loop, or the
    // watchdog ends it with 99.
    const int status = runProgram([] { onlyWindow().widget()->close(); });
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(platform::Window::All().empty());
}

// One way for a user to end the program.
struct QuitPath {
    // Goes into the trace of a failure, to tell which row of the table was running.
    const char* name;
    // False: the window is not the active one, as on an X server without a window
    // manager, so a menu that was opened keeps the focus after it closes.
    bool windowActive;
    // A plain function pointer, so the lambdas in the table cannot capture anything; all they get
    // is the window.
    void (*quit)(quarvelt::main& window);
};

// The action's rectangle is in the menu bar's own coordinates, which is what the click needs. The
// menu is returned so that the caller can send it the next event.
QMenu* clickFileMenu(quarvelt::main& window) {
    QMenuBar* bar = window.widget()->menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, {},
                      bar->actionGeometry(window.FileMenu()->action()).center());
    return window.FileMenu()->menu();
}

// The keys go straight to the menu, whether or not it has the focus. File holds a single item, so
// Up lands on Quit even if that item is highlighted already.
void chooseLastItemWithKeys(QMenu* menu) {
    QTest::keyClick(menu, Qt::Key_Up);
    QTest::keyClick(menu, Qt::Key_Return);
}

// The keyboard rows need an active window, because Qt matches the shortcuts Alt+F and Ctrl+Q only
// there. The row with the quit event posts it, so the event is delivered after the lambda has
// returned, and Qt's queue owns and deletes it.
const QuitPath quitPaths[] = {
    {"File > Quit, the menu opened with a click, the item chosen with Up and Return", false,
     [](quarvelt::main& window) { chooseLastItemWithKeys(clickFileMenu(window)); }},
    {"File > Quit, the menu opened and the item chosen with clicks", false,
     [](quarvelt::main& window) {
         QMenu* menu = clickFileMenu(window);
         QTest::mouseClick(menu, Qt::LeftButton, {},
                           menu->actionGeometry(window.FileQuit()->action()).center());
     }},
    {"File > Quit, the menu opened with Alt+F, the item chosen with Up and Return", true,
     [](quarvelt::main& window) {
         QTest::keyClick(window.widget(), Qt::Key_F, Qt::AltModifier);
         chooseLastItemWithKeys(window.FileMenu()->menu());
     }},
    {"Ctrl+Q", true,
     [](quarvelt::main& window) {
         QTest::keyClick(window.widget(), Qt::Key_Q, Qt::ControlModifier);
     }},
    {"the window's close button", true, [](quarvelt::main& window) { window.widget()->close(); }},
    {"the application's quit event, as the Dock sends it", true,
     [](quarvelt::main&) { QCoreApplication::postEvent(qApp, new QEvent(QEvent::Quit)); }},
    {"QApplication::quit", true, [](quarvelt::main&) { QApplication::quit(); }},
};

// Answers every message box the program shows with its first button.
class PressingFirstButton {
public:
    PressingFirstButton() {
        // An open message box blocks its caller in a nested event loop, but timers still fire
        // there, so polling from a timer can answer a box the caller is waiting on.
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            // The cast gives null both when nothing modal is open and when the modal widget is no
            // message box; such a tick does nothing.
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                ++answered_;
                box->buttons().at(0)->click();
            }
        });
        timer_.start(5);
    }
    int answered() const { return answered_; }

private:
    // The connection ends with this timer, so the lambda, which holds `this`, cannot run after the
    // object is gone.
    QTimer timer_;
    int answered_ = 0;
};

// Goes to every tab; the "Patches" tab finds no library list in the program's folder
// and says so in an alert of the Qt dialog service, which is answered.
void useEveryTabAndADialog(quarvelt::main& window) {
    platform::QtDialogService qtDialogs(quarvelt::DisplayName);
    // Installing a service returns the one in place before. It is put back below while qtDialogs
    // still exists, because the program would otherwise keep a pointer to a destroyed local.
    platform::DialogService* scripted = platform::InstallDialogService(&qtDialogs);
    // Has to exist before the tab is chosen: the alert opens inside SetValue, which does not
    // return until the box is answered.
    const PressingFirstButton answerer;
    window.TabPanel1->SetValue(quarvelt::main::PatchesPage);
    window.TabPanel1->SetValue(quarvelt::main::CreatePage);
    window.TabPanel1->SetValue(quarvelt::main::InfoPage);
    platform::InstallDialogService(scripted);
    // Exactly one: opening the other two tabs must not bring up a box.
    EXPECT_EQ(answerer.answered(), 1);
}

TEST_F(Startup, EveryWayOfQuittingEndsTheRunWithZero) {
    for (const QuitPath& path : quitPaths) {
        // Seven paths, each with and without earlier use, make 14 runs in one process and one
        // application folder, so anything a run leaves behind can upset the next.
        for (const bool tabsAndDialogUsed : {false, true}) {
            SCOPED_TRACE(std::string(path.name) +
                         (tabsAndDialogUsed ? ", after every tab and a dialog" : ""));
            // Set just before the path is taken. A run that ended with 0 by itself, without
            // reaching that point, would otherwise pass.
            bool quitChosen = false;
            const int status = runProgram([&] {
                auto& window = dynamic_cast<quarvelt::main&>(onlyWindow());
                if (tabsAndDialogUsed)
                    useEveryTabAndADialog(window);
                // Comes after the tabs and the dialog, since a dialog changes which window is
                // active. Null leaves no window active.
                QApplication::setActiveWindow(path.windowActive ? window.widget() : nullptr);
                quitChosen = true;
                path.quit(window);
            });
            EXPECT_TRUE(quitChosen);
            EXPECT_EQ(status, 0);
            EXPECT_TRUE(platform::Window::All().empty());
        }
    }
    // Counted after all the runs: they reuse one lock file and do not add new ones.
    EXPECT_EQ(testing_support::entriesIn(folder.data()), 1u)
        << "the program makes none of its folders: Data holds the lock file alone";
}

TEST_F(Startup, MenuBarHoldsFileThenEditWithTheirItemsInOrder) {
    quarvelt::MenuBar1 bar;
    ASSERT_EQ(bar.Count(), 2);
    const auto none = QKeySequence();
    // The same empty key sequence stands on both sides, so for the two menus themselves only name,
    // caption and shortcut text are compared.
    EXPECT_EQ(
        (MenuEntry{bar.Item(0).Name(), bar.Item(0).Text(), bar.Item(0).KeyboardShortcut(), none}),
        (MenuEntry{"FileMenu", "&File", "", none}));
    EXPECT_EQ(
        (MenuEntry{bar.Item(1).Name(), bar.Item(1).Text(), bar.Item(1).KeyboardShortcut(), none}),
        (MenuEntry{"EditMenu", "&Edit", "", none}));

    EXPECT_EQ(entriesOf(bar.Item(0)),
              (std::vector<MenuEntry>{{"FileQuit", "&Quit", "Cmd+Q", QKeySequence("Ctrl+Q")}}));
    EXPECT_NE(dynamic_cast<platform::QuitMenuItem*>(&bar.Item(0).Item(0)), nullptr);

    EXPECT_EQ(entriesOf(bar.Item(1)),
              (std::vector<MenuEntry>{
                  {"EditUndo", "&Undo", "Cmd+Z", QKeySequence("Ctrl+Z")},
                  {"UntitledMenu1", "-", "", none},
                  {"EditCut", "Cu&t", "Cmd+X", QKeySequence("Ctrl+X")},
                  {"EditCopy", "&Copy", "Cmd+C", QKeySequence("Ctrl+C")},
                  {"EditPaste", "&Paste", "Cmd+V", QKeySequence("Ctrl+V")},
                  {"EditClear", "&Delete", "", none},
                  {"UntitledMenu0", "-", "", none},
                  {"EditSelectAll", "Select &All", "Cmd+A", QKeySequence("Ctrl+A")},
              }));
    for (int i = 0; i < bar.Item(1).Count(); ++i)
        EXPECT_TRUE(bar.Item(1).Item(i).AutoEnable) << bar.Item(1).Item(i).Name();
}

struct PictureCase {
    const char* name;
    std::shared_ptr<platform::Picture> (*accessor)();
    int width, height;
};

const PictureCase pictures[] = {
    {"SorvaneAI", quarvelt::SorvaneAI, 342, 261},
    {"icon_mask_small2", quarvelt::icon_mask_small2, 12, 12},
    {"icon_red_small2", quarvelt::icon_red_small2, 12, 12},
    {"icon_green_small2", quarvelt::icon_green_small2, 12, 12},
};

TEST(Pictures, EachIsLoadedOnceAndTheSameObjectForEveryCaller) {
    // Drops pictures an earlier test may have loaded, so the first call below really loads.
    quarvelt::ReleasePictures();
    for (const PictureCase& picture : pictures) {
        const auto first = picture.accessor();
        ASSERT_NE(first, nullptr) << picture.name;
        // Compares pointers, not pixels: the second call must return the very same object.
        EXPECT_EQ(picture.accessor(), first) << picture.name;
        EXPECT_EQ(first->Width(), picture.width) << picture.name;
        EXPECT_EQ(first->Height(), picture.height) << picture.name;
    }
    // The mask is set through one call and read through another, which works only if both reach
    // one object. The release afterwards keeps the masked picture from later tests.
    quarvelt::icon_green_small2()->SetMask(quarvelt::icon_mask_small2());
    EXPECT_EQ(quarvelt::icon_green_small2()->Mask(), quarvelt::icon_mask_small2());
    quarvelt::ReleasePictures();
}

TEST(Pictures, AMissingResourceGivesNothingAndIsLookedForAgainNextTime) {
    {
        // The resources are missing only while this object lives, hence the inner block.
        PicturesMissing missing;
        for (const PictureCase& picture : pictures) {
            EXPECT_EQ(picture.accessor(), nullptr) << picture.name;
            EXPECT_EQ(picture.accessor(), nullptr) << picture.name;
        }
    }
    // Nothing is released in between, so a remembered failure would still give null here.
    for (const PictureCase& picture : pictures)
        EXPECT_NE(picture.accessor(), nullptr) << picture.name << " is found once it is back";
    quarvelt::ReleasePictures();
}

// What a run came to.
struct RunOutcome {
    // The initial values are those of a run that never got as far as its loop.
    int status = -1;
    bool loopRan = false;
    // Whether the lock was held by the run while it ran, as another copy finds it.
    bool lockHeldWhileRunning = false;
    std::vector<platform::ScriptedDialogService::Shown> shown;
};

// Runs the program, which closes its window as soon as it is open.
RunOutcome runAndClose() {
    // Must exist before the run starts, since a refused start shows its alert without ever
    // reaching the loop. The list of alerts is copied out before this object goes.
    const platform::ScriptedDialogService dialogs;
    RunOutcome outcome;
    outcome.status = runProgram([&] {
        outcome.loopRan = true;
        // A second lock object in the same process plays the other copy. Were the lock free, this
        // temporary would take it and the state would differ; it is gone at the end of the
        // statement.
        outcome.lockHeldWhileRunning =
            DataFolderLock().state() == DataFolderLock::State::HeldByAnotherCopy;
        onlyWindow().widget()->close();
    });
    outcome.shown = dialogs.shown();
    return outcome;
}

// The one alert of a run that would not start without a lock.
std::string lockAlert(int reason) {
    // The system's text for the error follows on a line of its own. It is looked up here rather
    // than written out, because the wording differs between platforms.
    return "Could not lock the Data folder: " + DataFolderLockFile().AbsolutePath() +
           platform::EndOfLine + std::generic_category().message(reason);
}

// What stands at `path`, without following a link; a folder with its entries, in order.
std::string whatStandsAt(const std::filesystem::path& path) {
    namespace fs = std::filesystem;
    switch (fs::symlink_status(path).type()) {
        case fs::file_type::not_found:
            return "nothing";
        case fs::file_type::regular:
            // The contents are part of the description, so a run that rewrites an existing file is
            // noticed.
            return "file \"" + testing_support::readFile(FolderItem(path)) + "\"";
        case fs::file_type::symlink:
            return "link to " + fs::read_symlink(path).filename().string();
        // Named without being opened, since reading a FIFO that has no writer would block.
        case fs::file_type::fifo:
            return "FIFO";
        case fs::file_type::directory: {
            std::vector<std::string> entries;
            for (const auto& entry : fs::directory_iterator(path))
                entries.push_back(entry.path().filename().string() + ": " +
                                  whatStandsAt(entry.path()));
            // Directory iteration has no fixed order; without sorting, two descriptions of the
            // same folder could differ. An empty folder gives "folder {}", and one with an empty
            // file a gives "folder {a: file \"\"; }".
            std::sort(entries.begin(), entries.end());
            std::string text = "folder {";
            for (const std::string& entry : entries)
                text += entry + "; ";
            return text + "}";
        }
        default:
            return "something else";
    }
}

// What a case puts at the lock file's name, with the guards that keep it there.
struct LockScene {
    explicit LockScene(FolderItem folder) : data(std::move(folder)) {}

    FolderItem data;
    // Worked out from the current application folder, so a ProgramFolder must exist before a scene
    // is made.
    FolderItem lock = DataFolderLockFile();
    // The three guards stay empty unless a case fills them, and they last as long as the scene,
    // which covers the run and the checks after it.
    std::optional<testing_support::FifoGuard> fifo;
    std::optional<testing_support::WriteProtection> protectedFile;
    std::optional<testing_support::WriteProtection> protectedData;
};

// Error numbers are positive, so neither 0 nor -1 can be mistaken for an expected error.
constexpr int kRuns = 0;
constexpr int kCannotArrange = -1;

struct LockNameCase {
    const char* label;
    // Sets the scene up; returns kRuns when the program runs, the error whose text the
    // alert gives when it must not, or kCannotArrange.
    int (*arrange)(LockScene& scene);
};

const LockNameCase lockNameCases[] = {
    {"nothing", [](LockScene&) { return kRuns; }},
    {"an empty file, as a power cut may leave it",
     [](LockScene& scene) {
         testing_support::writeFile(scene.lock, "");
         return kRuns;
     }},
    {"junk, such as a lock file of an earlier version",
     [](LockScene& scene) {
         testing_support::writeFile(scene.lock, "4242\nquarvelt\nhost\n\xFF\x01");
         return kRuns;
     }},
    {"a folder",
     [](LockScene& scene) {
         std::filesystem::create_directory(scene.lock.Path());
         return EISDIR;
     }},
    {"a symbolic link to a file",
     [](LockScene& scene) {
         testing_support::writeFile(scene.data.Child("other"), "other");
         std::filesystem::create_symlink(scene.data.Child("other").Path(), scene.lock.Path());
         // Refused although the file it points to could be opened; the link itself is what counts.
         return ELOOP;
     }},
    {"a dangling symbolic link",
     [](LockScene& scene) {
         // The target does not exist. Had the run followed the link and created "gone", the
         // folder's description would show it.
         std::filesystem::create_symlink(scene.data.Child("gone").Path(), scene.lock.Path());
         return ELOOP;
     }},
    {"a FIFO",
     [](LockScene& scene) {
         scene.fifo.emplace(scene.lock);
         return EINVAL;
     }},
    {"the file, unwritable, in a Data folder that cannot be written",
     [](LockScene& scene) {
         // The file has to be made before the folder is protected. Both refusals are needed, as an
         // account that ignores permission bits, such as root, could still write. The program is
         // expected to run: an unwritable lock file can still be locked.
         testing_support::writeFile(scene.lock, "");
         scene.protectedFile.emplace(scene.lock);
         scene.protectedData.emplace(scene.data);
         const bool arranged = scene.protectedFile->Refusal() && scene.protectedData->Refusal();
         return arranged ? kRuns : kCannotArrange;
     }},
    {"nothing, in a Data folder that cannot be written",
     [](LockScene& scene) {
         scene.protectedData.emplace(scene.data);
         // The error that the protection itself met becomes the expected one, so the case does not
         // depend on one particular number.
         const int refusal = scene.protectedData->Refusal();
         return refusal ? refusal : kCannotArrange;
     }},
    {"nothing, and no Data folder either",
     [](LockScene& scene) {
         // Removes only an empty folder, which Data still is here. The description is then
         // "nothing" before and after, so the program must not create Data itself.
         std::filesystem::remove(scene.data.Path());
         return ENOENT;
     }},
};

// The lock is the kernel's: whatever a file at its name holds does not matter, and what
// cannot hold the lock keeps the program from running, before it reads anything, rather
// than letting it run unprotected or wait.
TEST(DataFolderLock, RunsOrSaysWhyNotWhateverStandsAtTheLockFilesName) {
    std::vector<std::string> notArranged;
    for (const LockNameCase& c : lockNameCases) {
        SCOPED_TRACE(c.label);
        // Each case gets a fresh folder. It is declared before the scene and so destroyed after
        // it, which means the guards are gone before the temporary folder is deleted.
        const ProgramFolder folder;
        LockScene scene(folder.data());
        const int reason = c.arrange(scene);
        if (reason == kCannotArrange) {
            // The remaining cases still run; the labels are reported at the end.
            notArranged.push_back(c.label);
            continue;
        }
        // Taken after the case is arranged and before the run, so that only the program's own
        // changes can make a difference.
        const std::string before = whatStandsAt(scene.data.Path());

        const RunOutcome outcome = runAndClose();

        // A refused start also ends with 0; the alert is what tells it from a normal run.
        EXPECT_EQ(outcome.status, 0);
        if (reason == kRuns) {
            EXPECT_TRUE(outcome.loopRan);
            EXPECT_TRUE(outcome.lockHeldWhileRunning);
            EXPECT_TRUE(outcome.shown.empty());
        } else {
            EXPECT_FALSE(outcome.loopRan) << "no window opens";
            // An assertion, because the next lines read the first element.
            ASSERT_EQ(outcome.shown.size(), 1u);
            EXPECT_EQ(outcome.shown[0].alert.Message, "Error");
            EXPECT_EQ(outcome.shown[0].alert.Explanation, lockAlert(reason));
        }
        // The program makes the lock file where nothing stands, and changes nothing else.
        const bool madeTheFile = reason == kRuns && before == "folder {}";
        // The lock file is expected only where Data was empty and the program ran. The unwritable
        // empty folder also reads "folder {}", but its reason is an error, so it must stay as it
        // was.
        EXPECT_EQ(whatStandsAt(scene.data.Path()),
                  madeTheFile ? "folder {.quarvelt.lock: file \"\"; }" : before);
        if (scene.fifo) {
            EXPECT_FALSE(scene.fifo->Blocked()) << "the run waited on the FIFO";
        }
    }
    if (!notArranged.empty())
        GTEST_SKIP() << "no folder or file here can be made unwritable; not run: "
                     << testing::PrintToString(notArranged);
}

// Another copy of the program, in a child process, holding the Data folder's lock until
// it is killed.
class OtherCopy {
public:
    OtherCopy() {
        int ready[2];
        if (pipe(ready) != 0)
            throw std::runtime_error("no pipe");
        // The pipe is the handshake: the child writes one byte once it has tried for the lock, and
        // the parent waits for it, so a finished constructor means that the lock is held.
        pid_ = fork();
        if (pid_ == 0) {
            close(ready[0]);
            // Made after the fork, so the lock belongs to the child alone.
            const DataFolderLock lock;
            char held = lock.state() == DataFolderLock::State::Held;
            (void)!write(ready[1], &held, 1);
            // The child must never leave this loop: it would run on through its copy of the tests,
            // and the lock would be released with the scope.
            for (;;)
                pause();
        }
        // With the parent's own write end closed, a child that dies early makes the read return at
        // once with nothing, and `held` stays 0.
        close(ready[1]);
        char held = 0;
        (void)!read(ready[0], &held, 1);
        close(ready[0]);
        if (!held)
            throw std::runtime_error("the other copy did not get the lock");
    }
    ~OtherCopy() { Kill(); }
    OtherCopy(const OtherCopy&) = delete;
    OtherCopy& operator=(const OtherCopy&) = delete;

    // Ends it as a crash would: the program never lets go of the lock itself.
    void Kill() {
        // Makes a second call, such as the destructor's after an explicit one, do nothing. It also
        // keeps -1 from reaching kill, where it would address every process that may be signalled.
        if (pid_ <= 0)
            return;
        // This signal cannot be caught, so no destructor runs in the child.
        kill(pid_, SIGKILL);
        // Waits until the child is really gone, so the kernel has dropped its lock by the time
        // this returns, and no zombie is left.
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
};

DataFolderLock::State lockState() {
    // The temporary lets go again at the end of the statement, so asking does not leave the lock
    // taken.
    return DataFolderLock().state();
}

TEST_F(Startup, ASecondCopyOnlySaysThatTheFirstRunsAndEndsWithZero) {
    OtherCopy first;
    // Checks the premise first: without a held lock the run below would prove nothing.
    ASSERT_EQ(lockState(), DataFolderLock::State::HeldByAnotherCopy);

    const RunOutcome outcome = runAndClose();

    EXPECT_EQ(outcome.status, 0);
    EXPECT_FALSE(outcome.loopRan) << "no window opens";
    ASSERT_EQ(outcome.shown.size(), 1u);
    EXPECT_EQ(outcome.shown[0].kind, platform::ScriptedDialogService::Kind::Alert);
    EXPECT_EQ(outcome.shown[0].alert.Message, "Quarvelt is already running.");
    EXPECT_EQ(outcome.shown[0].alert.Explanation,
              "Only one copy of the program can use its Data folder at a time.");
    EXPECT_EQ(lockState(), DataFolderLock::State::HeldByAnotherCopy)
        << "the first copy keeps its lock";
}

TEST_F(Startup, ACopyThatWasKilledLeavesNothingThatKeepsTheNextFromRunning) {
    OtherCopy crashed;
    crashed.Kill();
    // Shows that the file outlives its owner, so a start that went by the file's existence would
    // be refused below.
    ASSERT_TRUE(DataFolderLockFile().Exists()) << "its lock file stays";

    const RunOutcome outcome = runAndClose();

    EXPECT_EQ(outcome.status, 0);
    EXPECT_TRUE(outcome.loopRan);
    EXPECT_TRUE(outcome.lockHeldWhileRunning);
    EXPECT_TRUE(outcome.shown.empty());
    // The probe itself got the lock, which it can only do if the finished run gave it up.
    EXPECT_EQ(lockState(), DataFolderLock::State::Held) << "released at exit";
}

}  // namespace
