#include <chrono>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <QAction>
#include <QCoreApplication>
#include <QKeySequence>
#include <QLockFile>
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
#include "platform/dialogs/ScriptedDialogService.h"
#include "platform/files/FolderItem.h"
#include "platform/ui/Application.h"
#include "platform/ui/MenuBar.h"
#include "platform/ui/Panels.h"
#include "platform/ui/QtDialogService.h"
#include "tests/app/AppTesting.h"
#include "tests/support/TempFolder.h"

namespace {

// Runs the program; `whileRunning` runs once its event loop has started. A run that
// does not end within ten seconds is ended with status 99.
int runProgram(const std::function<void()>& whileRunning) {
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    watchdog.start(10000);
    // Bound to the watchdog: a run that never starts its loop leaves nothing queued.
    QTimer::singleShot(0, &watchdog, whileRunning);
    return quarvelt::Run();
}

platform::Window& onlyWindow() {
    return *platform::Window::All().at(0);
}

struct MenuEntry {
    std::string name, caption, shortcut;
    QKeySequence keys;
    bool operator==(const MenuEntry&) const = default;
};

std::vector<MenuEntry> entriesOf(const platform::MenuItem& menu) {
    std::vector<MenuEntry> entries;
    for (int i = 0; i < menu.Count(); ++i) {
        const platform::MenuItem& item = menu.Item(i);
        entries.push_back(
            {item.Name(), item.Text(), item.KeyboardShortcut(), item.action()->shortcut()});
    }
    return entries;
}

TEST(Startup, OpensOneWindowOnItsInfoTabAndQuitEndsTheRunWithZero) {
    std::vector<std::string> titles;
    int page = -1;
    bool visible = false;
    bool sharedBar = false;
    std::vector<std::string> barTitles;
    std::vector<std::string> accessedItems;
    const int status = runProgram([&] {
        for (platform::Window* window : platform::Window::All())
            titles.push_back(window->Title());
        auto& window = dynamic_cast<quarvelt::main&>(onlyWindow());
        page = window.TabPanel1->Value();
        visible = window.Visible();
        sharedBar = window.MenuBar() == platform::Application::Instance()->MenuBar() &&
                    window.MenuBar() == &quarvelt::MenuBar1::Instance();
        for (QAction* menu : window.widget()->menuBar()->actions())
            barTitles.push_back(menu->text().toStdString());
        for (platform::MenuItem* item :
             {window.EditMenu(), window.EditSelectAll(), window.UntitledMenu0(), window.EditClear(),
              window.EditPaste(), window.EditCopy(), window.EditCut(), window.UntitledMenu1(),
              window.EditUndo(), window.FileMenu(), window.FileQuit()})
            accessedItems.push_back(item ? item->Name() : "none");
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

TEST(Startup, ClosingTheMainWindowEndsTheRunWithZero) {
    const int status = runProgram([] { onlyWindow().widget()->close(); });
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(platform::Window::All().empty());
}

// One way for a user to end the program.
struct QuitPath {
    const char* name;
    // False: the window is not the active one, as on an X server without a window
    // manager, so a menu that was opened keeps the focus after it closes.
    bool windowActive;
    void (*quit)(quarvelt::main& window);
};

QMenu* clickFileMenu(quarvelt::main& window) {
    QMenuBar* bar = window.widget()->menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, {},
                      bar->actionGeometry(window.FileMenu()->action()).center());
    return window.FileMenu()->menu();
}

void chooseLastItemWithKeys(QMenu* menu) {
    QTest::keyClick(menu, Qt::Key_Up);
    QTest::keyClick(menu, Qt::Key_Return);
}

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
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                ++answered_;
                box->buttons().at(0)->click();
            }
        });
        timer_.start(5);
    }
    int answered() const { return answered_; }

private:
    QTimer timer_;
    int answered_ = 0;
};

// Goes to every tab; the "Patches" tab finds no library list in the program's folder
// and says so in an alert of the Qt dialog service, which is answered.
void useEveryTabAndADialog(quarvelt::main& window) {
    platform::QtDialogService qtDialogs(quarvelt::DisplayName);
    platform::DialogService* scripted = platform::InstallDialogService(&qtDialogs);
    const PressingFirstButton answerer;
    window.TabPanel1->SetValue(quarvelt::main::PatchesPage);
    window.TabPanel1->SetValue(quarvelt::main::CreatePage);
    window.TabPanel1->SetValue(quarvelt::main::InfoPage);
    platform::InstallDialogService(scripted);
    EXPECT_EQ(answerer.answered(), 1);
}

TEST(Startup, EveryWayOfQuittingEndsTheRunWithZero) {
    for (const QuitPath& path : quitPaths) {
        for (const bool tabsAndDialogUsed : {false, true}) {
            SCOPED_TRACE(std::string(path.name) +
                         (tabsAndDialogUsed ? ", after every tab and a dialog" : ""));
            bool quitChosen = false;
            const int status = runProgram([&] {
                auto& window = dynamic_cast<quarvelt::main&>(onlyWindow());
                if (tabsAndDialogUsed)
                    useEveryTabAndADialog(window);
                QApplication::setActiveWindow(path.windowActive ? window.widget() : nullptr);
                quitChosen = true;
                path.quit(window);
            });
            EXPECT_TRUE(quitChosen);
            EXPECT_EQ(status, 0);
            EXPECT_TRUE(platform::Window::All().empty());
        }
    }
    EXPECT_FALSE(platform::ApplicationFolder().Child("Data").Exists())
        << "the program makes none of its folders";
}

TEST(Startup, MenuBarHoldsFileThenEditWithTheirItemsInOrder) {
    quarvelt::MenuBar1 bar;
    ASSERT_EQ(bar.Count(), 2);
    const auto none = QKeySequence();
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
    quarvelt::ReleasePictures();
    for (const PictureCase& picture : pictures) {
        const auto first = picture.accessor();
        ASSERT_NE(first, nullptr) << picture.name;
        EXPECT_EQ(picture.accessor(), first) << picture.name;
        EXPECT_EQ(first->Width(), picture.width) << picture.name;
        EXPECT_EQ(first->Height(), picture.height) << picture.name;
    }
    quarvelt::icon_green_small2()->SetMask(quarvelt::icon_mask_small2());
    EXPECT_EQ(quarvelt::icon_green_small2()->Mask(), quarvelt::icon_mask_small2());
    quarvelt::ReleasePictures();
}

TEST(Pictures, AMissingResourceGivesNothingAndIsLookedForAgainNextTime) {
    {
        PicturesMissing missing;
        for (const PictureCase& picture : pictures) {
            EXPECT_EQ(picture.accessor(), nullptr) << picture.name;
            EXPECT_EQ(picture.accessor(), nullptr) << picture.name;
        }
    }
    for (const PictureCase& picture : pictures)
        EXPECT_NE(picture.accessor(), nullptr) << picture.name << " is found once it is back";
    quarvelt::ReleasePictures();
}

// Another copy of the program, in a child process: it holds the Data folder's lock
// until End, which ends it without letting go of the lock, as a crash would.
class OtherCopy {
public:
    OtherCopy() {
        int ready[2];
        if (pipe(ready) != 0 || pipe(running_) != 0)
            throw std::runtime_error("no pipe");
        pid_ = fork();
        if (pid_ == 0) {
            close(ready[0]);
            close(running_[1]);
            const quarvelt::DataFolderLock lock;
            char byte = 1;
            (void)!write(ready[1], &byte, 1);
            (void)!read(running_[0], &byte, 1);
            _exit(0);
        }
        close(ready[1]);
        close(running_[0]);
        char byte = 0;
        (void)!read(ready[0], &byte, 1);
        close(ready[0]);
    }
    ~OtherCopy() { End(); }
    OtherCopy(const OtherCopy&) = delete;
    OtherCopy& operator=(const OtherCopy&) = delete;

    qint64 pid() const { return pid_; }

    void End() {
        if (running_[1] < 0)
            return;
        close(running_[1]);
        running_[1] = -1;
        waitpid(pid_, nullptr, 0);
    }

private:
    pid_t pid_ = -1;
    int running_[2] = {-1, -1};
};

// The program in a folder of its own with a Data folder; every dialog is scripted.
class DataFolderLockTest : public testing::Test {
protected:
    DataFolderLockTest() {
        temp.makeFolder("Data");
        platform::SetApplicationFolder(temp.item());
    }
    ~DataFolderLockTest() override { platform::SetApplicationFolder(previous_); }

    // The process that the lock file names; 0 when there is no lock file.
    static qint64 lockHolder() {
        qint64 pid = 0;
        QString host, application;
        QLockFile(lockPath()).getLockInfo(&pid, &host, &application);
        return pid;
    }
    static QString lockPath() {
        return QString::fromStdString(quarvelt::DataFolderLock::File().AbsolutePath());
    }

    testing_support::TempFolder temp;
    platform::ScriptedDialogService dialogs;

private:
    platform::FolderItem previous_ = platform::ApplicationFolder();
};

TEST_F(DataFolderLockTest, ASecondCopyOnlySaysThatTheFirstRunsAndEndsWithZero) {
    OtherCopy first;
    ASSERT_EQ(lockHolder(), first.pid());
    // Taken an hour ago: a lock is never stale for its age while its copy runs.
    std::filesystem::last_write_time(
        quarvelt::DataFolderLock::File().Path(),
        std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));

    bool loopRan = false;
    const int status = runProgram([&] {
        loopRan = true;
        platform::Application::Instance()->Quit(0);
    });

    EXPECT_EQ(status, 0);
    EXPECT_FALSE(loopRan) << "no window opens";
    const auto shown = dialogs.shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, platform::ScriptedDialogService::Kind::Alert);
    EXPECT_EQ(shown[0].alert.Message, "Quarvelt is already running.");
    EXPECT_EQ(shown[0].alert.Explanation,
              "Only one copy of the program can use its Data folder at a time.");
    EXPECT_EQ(lockHolder(), first.pid()) << "the first copy keeps its lock";
}

TEST_F(DataFolderLockTest, TheLockOfACopyThatEndedIsTakenOverAndReleasedAtExit) {
    OtherCopy crashed;
    crashed.End();
    ASSERT_EQ(lockHolder(), crashed.pid()) << "a crashed copy leaves its lock behind";

    qint64 holderWhileRunning = 0;
    const int status = runProgram([&] {
        holderWhileRunning = lockHolder();
        onlyWindow().widget()->close();
    });

    EXPECT_EQ(status, 0);
    EXPECT_EQ(holderWhileRunning, QCoreApplication::applicationPid());
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_FALSE(quarvelt::DataFolderLock::File().Exists());
}

}  // namespace
