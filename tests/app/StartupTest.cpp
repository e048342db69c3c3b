#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QAction>
#include <QCoreApplication>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenuBar>
#include <QTimer>

#include "app/MainWindow.h"
#include "app/MenuBar1.h"
#include "app/Pictures.h"
#include "app/Startup.h"
#include "platform/ui/Application.h"
#include "platform/ui/MenuBar.h"
#include "platform/ui/Panels.h"
#include "tests/app/AppTesting.h"

namespace {

// Runs the program; `whileRunning` runs once its event loop has started. A run that
// does not end within ten seconds is ended with status 99.
int runProgram(const std::function<void()>& whileRunning) {
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    watchdog.start(10000);
    QTimer::singleShot(0, whileRunning);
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

}  // namespace
