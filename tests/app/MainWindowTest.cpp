/*
 * Checks the main window against a table of its design, and checks which handlers its controls and
 * tabs start. One test walks the table, turns each live control into a short text, raises the
 * events bound to it, and compares place, font and state with the row. Handler calls are seen
 * through RecordingMain, whose take() hands over the calls logged so far and empties the log, so
 * old calls have to be taken before an action is judged by its own. The last test uses the plain
 * window instead and destroys it while its worker thread is running.
 */
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <QApplication>
#include <QMainWindow>
#include <QTabBar>
#include <QTest>

#include "app/App.h"
#include "app/MenuBar1.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Decorations.h"
#include "platform/ui/EditField.h"
#include "platform/ui/Listbox.h"
#include "platform/ui/Panels.h"
#include "platform/ui/PopupMenu.h"
#include "platform/ui/StaticText.h"
#include "platform/ui/Thread.h"
#include "splitter/SmartSplitter.h"
#include "tests/app/AppTesting.h"

namespace {

using platform::Control;
using platform::RectControl;

class MainWindowTest : public testing::Test {
protected:
    // Declared before the window, so it is built first and destroyed after it; swapping the two
    // members would turn that order round.
    quarvelt::App app;
    RecordingMain window;
};

// The quotes keep an empty caption visible in a description, as in label "".
std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// What kind of control it is and what it shows, in a few words.
std::string describe(Control* control) {
    using namespace platform;
    // The casts are tried in turn and the first kind that fits gives the text, so a kind derived
    // from one tested here has to be placed above it. The window's own panel comes out as tab
    // panel "Info" "Patches" "Create", showing "Info".
    if (auto* tabs = dynamic_cast<TabPanel*>(control)) {
        std::string text = "tab panel";
        for (int page = 0; page < tabs->PanelCount(); ++page)
            text.append(" ").append(quoted(tabs->Caption(page)));
        return text + ", showing " + quoted(tabs->Caption(tabs->Value()));
    }
    // A property that is off adds no words. The text "splitter, erases its background" therefore
    // also says that the splitter takes no focus.
    if (auto* bar = dynamic_cast<splitter::SmartSplitter*>(control)) {
        return std::string("splitter") + (bar->AcceptFocus() ? ", takes focus" : "") +
               (bar->EraseBackground() ? ", erases its background" : "");
    }
    if (auto* button = dynamic_cast<PushButton*>(control))
        return "push button " + quoted(button->Caption());
    if (auto* popup = dynamic_cast<PopupMenu*>(control))
        return "pop-up menu, " + std::to_string(popup->ListCount()) + " rows";
    if (auto* label = dynamic_cast<StaticText*>(control))
        return "label " + quoted(label->Text());
    // The column widths are quoted as the raw text of the property. For patch_list this gives 2
    // columns ", 100", and the missing endings say that it has neither a heading nor a horizontal
    // scroll bar.
    if (auto* list = dynamic_cast<Listbox*>(control)) {
        return "list box, " + std::to_string(list->ColumnCount()) + " columns " +
               quoted(list->ColumnWidths()) + ", " + std::to_string(list->ListCount()) + " rows" +
               (list->HasHeading() ? ", heading" : "") +
               (list->ScrollBarHorizontal() ? ", horizontal scroll bar" : "");
    }
    if (auto* field = dynamic_cast<EditField*>(control)) {
        return std::string(field->MultiLine() ? "multi-line" : "single-line") + " text field " +
               quoted(field->Text()) + (field->ReadOnly() ? ", read-only" : "") +
               (field->ScrollBarVertical() ? ", vertical scroll bar" : "");
    }
    if (auto* check = dynamic_cast<CheckBox*>(control))
        return "check box " + quoted(check->Caption()) + (check->Value() ? ", ticked" : "");
    if (auto* group = dynamic_cast<GroupBox*>(control))
        return "group box " + quoted(group->Caption());
    if (dynamic_cast<Separator*>(control))
        return "separator";
    if (dynamic_cast<ProgressWheel*>(control))
        return "progress wheel";
    if (auto* thread = dynamic_cast<Thread*>(control)) {
        return "thread, priority " + std::to_string(thread->Priority) +
               (thread->StackSize == 0 ? ", default stack" : ", own stack");
    }
    // Matches no row of the table, so a control of a kind not handled above fails its comparison
    // instead of slipping through.
    return "unexpected kind";
}

// Raises every event the control has a binding for and names the handlers that ran.
std::string boundHandlers(Control* control, RecordingMain& window) {
    using namespace platform;
    std::string bound;
    // Calls the bound function directly, with no mouse or keyboard involved. The log is emptied
    // first, so that calls left from an earlier event are not credited to this one. Each call adds
    // its event and handler name, as in "Action: add_push_Action", with "; " between entries.
    const auto raise = [&](const char* event, const auto& handler, auto... arguments) {
        // An event with nothing bound adds no text, which is why labels and plain text fields have
        // an empty string in the table.
        if (!handler)
            return;
        window.take();
        handler(arguments...);
        for (const std::string& call : window.take())
            bound += (bound.empty() ? "" : "; ") + std::string(event) + ": " + call;
    };
    // No branch returns, unlike in describe(), so a control that fits several casts has the events
    // of each raised. The order of the raise calls fixes the order of the names in the table: for
    // the list CellClick, KeyDown, then Change.
    if (auto* button = dynamic_cast<PushButton*>(control))
        raise("Action", button->Action);
    if (auto* check = dynamic_cast<CheckBox*>(control))
        raise("Action", check->Action);
    if (auto* popup = dynamic_cast<PopupMenu*>(control))
        raise("Change", popup->Change);
    if (auto* list = dynamic_cast<Listbox*>(control)) {
        raise("CellClick", list->CellClick, 0, 0, 0, 0);
        raise("KeyDown", list->KeyDown, std::string("a"));
        raise("Change", list->Change);
    }
    if (auto* field = dynamic_cast<EditField*>(control))
        raise("TextChange", field->TextChange);
    // The tab panel is caught here through PagePanel; no branch above would raise its Change
    // event.
    if (auto* panel = dynamic_cast<PagePanel*>(control))
        raise("Change", panel->Change);
    // Calls the thread's body right here on the test's own thread; no worker is started.
    if (auto* thread = dynamic_cast<Thread*>(control))
        raise("Run", thread->RunEvent);
    return bound;
}

// The page numbers follow the order of the tabs: they are compared with PanelIndex() and also pick
// the tab to click. Window marks a control that lies on no page and has no parent control.
enum { Window = -1, Info = 0, Patches = 1, Create = 2 };
constexpr int Default = 0;  // the system's default text size

// What one control should look like. left and top count from the corner of the window's content
// and not from the tab page. shows is the text expected from describe(), and handlers the text
// expected from boundHandlers().
struct Row {
    const char* name;
    int page;
    int left, top, width, height;
    int textSize;
    std::string shows;
    bool enabled, visible;
    std::string handlers;
};

// The order is part of the test, since the names are compared one after the other with the
// window's controls; a new control needs its row at the place where it is created. install_push
// starts disabled and ProgressWheel1 hidden. The zeros of patch_thread stand for a control without
// a place on screen.
const std::vector<Row> designTable = {
    {"TabPanel1", Window, 0, 0, 400, 300, Default,
     "tab panel \"Info\" \"Patches\" \"Create\", showing \"Info\"", true, true,
     "Change: TabPanel1_Change"},
    {"map_mod_edit", Create, 102, 39, 206, 18, 10, "single-line text field \"\"", true, true, ""},
    {"map_mod_push", Create, 320, 39, 60, 18, 10, "push button \"Select\"", true, true,
     "Action: map_mod_push_Action"},
    {"StaticText1", Create, 20, 40, 70, 17, 10, "label \"Modded Map:\"", true, true, ""},
    {"StaticText2", Create, 20, 70, 70, 17, 10, "label \"Original Map:\"", true, true, ""},
    {"map_orig_edit", Create, 102, 69, 206, 18, 10, "single-line text field \"\"", true, true, ""},
    {"map_orig_push", Create, 320, 69, 60, 18, 10, "push button \"Select\"", true, true,
     "Action: map_orig_push_Action"},
    {"library_popup", Patches, 138, 37, 140, 18, 10, "pop-up menu, 0 rows", true, true,
     "Change: library_popup_Change"},
    {"StaticText3", Patches, 51, 38, 75, 17, 10, "label \"Select Library:\"", true, true, ""},
    {"patch_list", Patches, 20, 67, 288, 150, Default, "list box, 2 columns \", 100\", 0 rows",
     true, true,
     "CellClick: patch_list_CellClick; KeyDown: patch_list_KeyDown; Change: patch_list_Change"},
    {"add_push", Patches, 320, 97, 60, 18, 10, "push button \"Add\"", true, true,
     "Action: add_push_Action"},
    {"remove_push", Patches, 320, 127, 60, 18, 10, "push button \"Remove\"", true, true,
     "Action: remove_push_Action"},
    {"install_push", Patches, 320, 157, 60, 18, 10, "push button \"Install\"", false, true,
     "Action: install_push_Action"},
    {"new_lib_push", Patches, 290, 37, 60, 18, 10, "push button \"New\"", true, true,
     "Action: new_lib_push_Action"},
    {"patch_type_popup", Create, 265, 99, 120, 18, 10, "pop-up menu, 0 rows", true, true, ""},
    {"StaticText4", Create, 193, 99, 60, 17, 10, "label \"Patch Type:\"", true, true, ""},
    {"extra_popup", Create, 65, 128, 100, 18, 10, "pop-up menu, 0 rows", true, true,
     "Change: extra_popup_Change"},
    {"StaticText7", Create, 20, 128, 33, 17, 10, "label \"Extra:\"", true, true, ""},
    {"extra_group", Create, 20, 157, 360, 108, 10, "group box \"Untitled\"", true, true, ""},
    {"Separator1", Create, 20, 119, 360, 7, 10, "separator", true, true, ""},
    {"patch_create", Create, 155, 270, 80, 20, Default, "push button \"Create\"", true, true,
     "Action: patch_create_Action"},
    {"secure_check", Patches, 320, 260, 60, 20, 10, "check box \"Secure\"", true, true, ""},
    {"smart_splitter", Patches, 20, 218, 288, 9, 10, "splitter, erases its background", true, true,
     ""},
    {"patch_descript", Patches, 20, 229, 288, 53, 10,
     "multi-line text field \"\", read-only, vertical scroll bar", true, true, ""},
    {"patch_thread", Window, 0, 0, 0, 0, Default, "thread, priority 5, default stack", true, true,
     "Run: patch_thread_Run"},
    {"folder_lib_push", Patches, 319, 67, 60, 18, 10, "push button \"Folder\"", true, true,
     "Action: folder_lib_push_Action"},
    {"ProgressWheel1", Create, 364, 274, 16, 16, 10, "progress wheel", true, false, ""},
};

TEST_F(MainWindowTest, HasItsSettingsAndStartingProperties) {
    EXPECT_EQ(window.Title(), "The Quarvelt");
    EXPECT_EQ(window.Width(), 400);
    EXPECT_EQ(window.Height(), 300);
    EXPECT_EQ(window.MinWidth(), 64);
    EXPECT_EQ(window.MinHeight(), 64);
    EXPECT_EQ(window.MaxWidth(), 32000);
    EXPECT_EQ(window.MaxHeight(), 32000);
    EXPECT_FALSE(window.Resizeable());
    // Equal limits on the Qt widget are what holds the size, while MinWidth() and MaxWidth() go on
    // reporting 64 and 32000.
    EXPECT_EQ(window.widget()->minimumSize(), window.widget()->maximumSize()) << "fixed size";
    EXPECT_EQ(window.Frame(), 0);
    EXPECT_TRUE(window.Visible());
    // Compared by address: the window has to use the one shared menu bar and not a second one with
    // the same contents.
    EXPECT_EQ(window.MenuBar(), &quarvelt::MenuBar1::Instance());

    EXPECT_EQ(window.old_extra_pop, -1);
    EXPECT_TRUE(window.libraries.empty());
    // Five values share one check, so a failure says that one of them is set but not which.
    EXPECT_FALSE(window.map_mod_f || window.map_orig_f || window.extra_mod_f ||
                 window.extra_orig_f || window.patch_f);
    EXPECT_FALSE(window.controller_patch || window.controller_description);
}

// Every control in creation order, then the Info panel that Open embeds.
TEST_F(MainWindowTest, CreatesEveryControlInOrderWithItsDesignValues) {
    // The five names added after the table belong to the Info panel. They have no rows, so of them
    // this test checks presence and order but no design values.
    std::vector<std::string> expectedOrder;
    for (const Row& row : designTable)
        expectedOrder.emplace_back(row.name);
    for (const char* name :
         {"scroll_text", "ScrollBar1", "Background_canvas", "scroll_canvas", "scroll_statictext"})
        expectedOrder.emplace_back(name);
    std::vector<std::string> order;
    for (int i = 0; i < window.ControlCount(); ++i)
        order.push_back(window.Control(i)->Name());
    EXPECT_EQ(order, expectedOrder);

    for (const Row& row : designTable) {
        SCOPED_TRACE(row.name);
        Control* control = window.FindControl(row.name);
        // Stops the test here on a missing control, because the lines below use the pointer.
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(describe(control), row.shows);
        // The handlers run before place and state are compared, so one that moved or disabled its
        // control would show as a failure further down.
        EXPECT_EQ(boundHandlers(control, window), row.handlers);

        // The cast gives null for a control that has no place. The remaining checks need one, so
        // the loop goes on with the next row.
        auto* rect = dynamic_cast<RectControl*>(control);
        if (!rect) {
            EXPECT_EQ(row.width, 0) << "only the thread has no place on screen";
            continue;
        }
        if (row.page == Window) {
            EXPECT_EQ(rect->Parent(), nullptr);
        } else {
            // Controls of different pages share one parent, and PanelIndex() is what tells the
            // pages apart.
            EXPECT_EQ(rect->Parent(), window.TabPanel1);
            EXPECT_EQ(rect->PanelIndex(), row.page);
        }
        EXPECT_EQ((std::vector{rect->Left(), rect->Top(), rect->Width(), rect->Height()}),
                  (std::vector{row.left, row.top, row.width, row.height}));
        // Left() and Top() would not reveal an offset added by the tab panel around the control.
        // This measures from the content's corner instead: add_push must come out at 320, 97 both
        // ways.
        EXPECT_EQ(rect->widget()->mapTo(window.ContentWidget(), QPoint(0, 0)),
                  QPoint(row.left, row.top))
            << "where it shows on screen";
        // No real text has a pixel size of 0, so that value can send the check to the
        // application's own font.
        if (row.textSize == Default)
            EXPECT_EQ(rect->widget()->font(), QApplication::font());
        else
            EXPECT_EQ(rect->widget()->font().pixelSize(), row.textSize);
        EXPECT_EQ(rect->Enabled(), row.enabled);
        EXPECT_EQ(rect->Visible(), row.visible);
        EXPECT_FALSE(rect->LockLeft() || rect->LockTop() || rect->LockRight() ||
                     rect->LockBottom());
    }
}

TEST_F(MainWindowTest, ChoosingATabRunsWhatThatTabNeeds) {
    QTabBar* tabs = window.TabPanel1->tabBar();
    // Clicks the middle of the tab and returns the calls this caused. Taking them empties the log,
    // so the next choice starts with none.
    const auto choose = [&](int page) {
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(page).center());
        return window.take();
    };
    using Calls = std::vector<std::string>;
    EXPECT_EQ(choose(Patches), (Calls{"TabPanel1_Change", "load_libraries"}));
    EXPECT_TRUE(window.patch_list->widget()->isVisible());
    EXPECT_FALSE(window.infoPanel().widget()->isVisible());

    EXPECT_EQ(choose(Create), (Calls{"TabPanel1_Change", "patch_init"}));
    EXPECT_EQ(choose(Info), (Calls{"TabPanel1_Change"}));
    EXPECT_TRUE(window.infoPanel().widget()->isVisible());
    EXPECT_FALSE(window.patch_list->widget()->isVisible());

    // The second visit gives the same two calls as the first, so the result of a reading is not
    // kept back when the tab is left.
    EXPECT_EQ(choose(Patches), (Calls{"TabPanel1_Change", "load_libraries"}))
        << "every choice reads the libraries again";
    EXPECT_EQ(choose(Patches), Calls{}) << "clicking the shown tab changes nothing";
}

TEST(MainWindowLifetime, ARunningWorkerEndsBeforeTheControlsGo) {
    // Lives outside the block because it is read after the window is gone.
    bool wheelSeen = false;
    {
        // The block ends right after Run(), well within the 100 milliseconds the worker sleeps, so
        // the window's destructor meets a running thread.
        quarvelt::main window;
        // Replaces the body the window has bound, so the test decides how long the worker runs.
        window.patch_thread->RunEvent = [] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        };
        // Uses a control of the window. Were the controls destroyed before the worker had ended,
        // this would reach an object that no longer exists.
        window.patch_thread->Finished = [&] {
            window.ProgressWheel1->SetVisible(false);
            wheelSeen = true;
        };
        window.patch_thread->Run();
    }
    // True shows that Finished ran before the destructor was done, and was not dropped along with
    // the window.
    EXPECT_TRUE(wheelSeen);
}

}  // namespace
