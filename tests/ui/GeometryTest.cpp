/*
 * Checks where controls sit, when they show and in which order window events run. Left and Top of
 * a control count from the window's content area even on a tab page or in a group box, and the
 * tests compare them with the place where Qt shows the widget, found by shownAt(). GeometryFixture
 * supplies a window with three tabs, and Panel a container that can be embedded in them. The last
 * tests build their own windows to check fixed sizes and edge locks.
 */
#include <memory>

#include <gtest/gtest.h>
#include <QMainWindow>
#include <QTabBar>
#include <QWidget>

#include "platform/ui/Buttons.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ContainerControl.h"
#include "platform/ui/EditField.h"
#include "platform/ui/Panels.h"
#include "platform/ui/StaticText.h"
#include "platform/ui/Thread.h"
#include "platform/ui/Window.h"

using namespace platform;

namespace {

// Where Qt actually shows a control, in the window's content coordinates.
QRect shownAt(const RectControl& c, const Window& window) {
    // mapTo adds up the offsets of the widgets in between, such as a tab page, so the result is
    // independent of what Left() and Top() report.
    const QPoint origin = c.widget()->mapTo(window.ContentWidget(), QPoint(0, 0));
    return QRect(origin, c.widget()->size());
}

// The bounds of the two inner controls count from the panel's corner. Its own 32, 32 gives way to
// the place passed when it is embedded, so it plays no part in the positions expected below.
struct Panel : ContainerControl {
    PushButton* button = new PushButton(*this, "inner_push");
    CheckBox* check = new CheckBox(*this, "inner_check");

    Panel() : ContainerControl("panel") {
        SetBounds(32, 32, 100, 60);
        button->SetBounds(3, 4, 50, 18);
        check->SetBounds(0, 30, 60, 20);
    }
};

struct GeometryFixture : testing::Test {
    Window window;
    TabPanel* tabs = new TabPanel(window, "tabs");

    GeometryFixture() {
        window.SetSize(400, 300);
        window.SetResizeable(false);
        tabs->SetBounds(10, 5, 380, 290);
        for (const char* caption : {"Info", "Patches", "Create"})
            tabs->AppendTab(caption);
    }

    template <class T>
    T* onPage(const char* name, int page, QRect r) {
        auto* c = new T(window, name);
        // The parent comes first, so the bounds are set on a control that is already on its page;
        // they are window coordinates all the same.
        c->SetParent(tabs, page);
        c->SetBounds(r.x(), r.y(), r.width(), r.height());
        return c;
    }
};

TEST_F(GeometryFixture, ControlsOnTabPagesKeepWindowCoordinates) {
    auto* button = onPage<PushButton>("button", 1, {320, 97, 60, 18});
    window.Show();
    tabs->SetValue(1);
    EXPECT_EQ(button->Parent(), tabs);
    EXPECT_EQ(button->PanelIndex(), 1);
    EXPECT_EQ(button->Left(), 320);
    EXPECT_EQ(button->Top(), 97);
    EXPECT_EQ(shownAt(*button, window), QRect(320, 97, 60, 18));
    EXPECT_TRUE(button->widget()->isVisible());
    tabs->SetValue(2);
    EXPECT_FALSE(button->widget()->isVisible()) << "hidden with its page";
    // Visible() gives the control's own setting, which the change of page leaves alone;
    // isVisible() of the widget also depends on the page.
    EXPECT_TRUE(button->Visible());
}

TEST_F(GeometryFixture, SettingTheParentKeepsWindowCoordinates) {
    auto* button = new PushButton(window, "button");
    button->SetBounds(50, 60, 40, 18);
    button->SetParent(tabs, 0);
    EXPECT_EQ(button->Left(), 50);
    EXPECT_EQ(button->Top(), 60);
    // The tab panel goes from 10 to 20, and the button keeps its distance: 50 + 10 = 60.
    tabs->SetLeft(20);
    EXPECT_EQ(button->Left(), 60) << "moves with its container";
}

TEST_F(GeometryFixture, EmbeddedPanelsReportWindowCoordinates) {
    Panel panel;
    EXPECT_EQ(panel.button->Left(), 3) << "before embedding: relative to the panel";
    window.Show();
    // The place counts from the tab panel's corner at 10, 5, so the panel lands at 10 + 20 = 30
    // and 5 + 39 = 44. Its button, at 3, 4 inside, is then at 33, 48 in the window.
    panel.EmbedWithinPanel(*tabs, 0, 20, 39, 360, 261);
    EXPECT_EQ(panel.Window(), &window);
    EXPECT_EQ(panel.Parent(), tabs);
    EXPECT_EQ(panel.Left(), 30);
    EXPECT_EQ(panel.Top(), 44);
    EXPECT_EQ(panel.Width(), 360);
    EXPECT_EQ(panel.button->Parent(), &panel) << "it sits in the panel";
    EXPECT_EQ(tabs->Parent(), nullptr) << "it sits directly on the window";
    EXPECT_EQ(panel.button->Left(), 33);
    EXPECT_EQ(panel.button->Top(), 48);
    EXPECT_EQ(shownAt(*panel.button, window), QRect(33, 48, 50, 18));
    // Find needs both the name and the type to match: the same name asked for as a PushButton
    // gives null.
    EXPECT_EQ(panel.Find<CheckBox>("inner_check"), panel.check);
    EXPECT_EQ(panel.Find<PushButton>("inner_check"), nullptr);
}

TEST_F(GeometryFixture, PanelEmbeddedInAGroupBox) {
    auto* group = onPage<GroupBox>("group", 2, {20, 157, 360, 108});
    window.Show();
    tabs->SetValue(2);
    Panel panel;
    // Without a size the panel stays 100 wide. The group box stands at 20, 157, so the panel
    // starts at 28, 177 and its button at 31, 181.
    panel.EmbedWithin(*group, 8, 20);
    EXPECT_EQ(panel.Width(), 100) << "keeps its size";
    EXPECT_EQ(panel.button->Left(), 31);
    EXPECT_EQ(panel.button->Top(), 181);
    EXPECT_EQ(shownAt(*panel.button, window), QRect(31, 181, 50, 18));
    EXPECT_TRUE(panel.button->widget()->isVisible());
}

TEST_F(GeometryFixture, WindowListsControlsInCreationOrderWithPanelsWhileEmbedded) {
    auto* edit = onPage<EditField>("edit", 1, {20, 229, 288, 53});
    auto* thread = new Thread(window, "worker");
    ASSERT_EQ(window.ControlCount(), 3);
    EXPECT_EQ(window.Control(0), tabs);
    EXPECT_EQ(window.Control(1), edit);
    EXPECT_EQ(window.Control(2), thread);
    // A thread is listed among the window's controls although it has no rectangle, so code that
    // goes through the list must check the cast.
    EXPECT_EQ(dynamic_cast<RectControl*>(window.Control(2)), nullptr);
    {
        Panel panel;
        panel.EmbedWithinPanel(*tabs, 0, 0, 0);
        // Embedding adds three entries after the first three: the panel, then its button and its
        // check box.
        ASSERT_EQ(window.ControlCount(), 6);
        EXPECT_EQ(window.Control(3), &panel);
        EXPECT_EQ(window.Control(4), panel.button);
        // Closing takes those three out again but leaves the panel's controls alive, so the panel
        // can be embedded a second time. It is then destroyed while embedded, which must clear the
        // list too.
        panel.Close();
        EXPECT_EQ(window.ControlCount(), 3);
        EXPECT_EQ(panel.Window(), nullptr);
        EXPECT_EQ(panel.Find<PushButton>("inner_push"), panel.button) << "still usable";
        panel.EmbedWithinPanel(*tabs, 0, 0, 0);
    }
    EXPECT_EQ(window.ControlCount(), 3) << "a destroyed panel leaves the window";
}

TEST_F(GeometryFixture, SizesBelowOneReadBackUnchanged) {
    auto* edit = onPage<EditField>("edit", 0, {20, 229, 288, 53});
    window.Show();
    // Qt does not keep a negative widget size, so the value read back has to come from the control
    // itself.
    for (int height : {0, -10, -1}) {
        edit->SetHeight(height);
        EXPECT_EQ(edit->Height(), height);
        EXPECT_EQ(edit->Top(), 229);
        EXPECT_TRUE(edit->Visible()) << "its own setting stays";
        EXPECT_FALSE(edit->widget()->isVisible()) << "but Qt does not show it";
    }
    // One side below 1 is enough to hide the widget: with the height back at 53, the width of -3
    // still does so until it becomes 288.
    edit->SetWidth(-3);
    edit->SetHeight(53);
    EXPECT_EQ(edit->Width(), -3);
    EXPECT_FALSE(edit->widget()->isVisible());
    edit->SetWidth(288);
    EXPECT_TRUE(edit->widget()->isVisible());
    EXPECT_EQ(shownAt(*edit, window), QRect(20, 229, 288, 53));
}

TEST_F(GeometryFixture, OpenEventsRunAfterEveryControlExistsAndBeforeTheWindows) {
    std::vector<std::string> events;
    auto* canvas = new Canvas(window, "canvas");
    canvas->Open = [&] {
        events.push_back("canvas sees " + std::to_string(window.ControlCount()));
    };
    new StaticText(window, "label");
    window.Open = [&] { events.push_back("window"); };
    // Shown twice on purpose: the events are expected once. The canvas counts three controls, the
    // tabs, itself and the label made after its handler was set.
    window.Show();
    window.Show();
    EXPECT_EQ(events, (std::vector<std::string>{"canvas sees 3", "window"}));
    EXPECT_TRUE(window.Visible());
}

TEST_F(GeometryFixture, TabPanelRaisesChangeForTheUserAndForCode) {
    std::vector<int> values;
    tabs->Change = [&] { values.push_back(tabs->Value()); };
    window.Show();
    tabs->SetValue(2);
    // Setting the value it already has raises no Change, so 2 appears once in the list.
    tabs->SetValue(2);
    // Changes the tab through Qt's own tab bar, as a click of the user would, rather than through
    // SetValue.
    tabs->tabBar()->setCurrentIndex(1);
    EXPECT_EQ(values, (std::vector<int>{2, 1}));
    EXPECT_EQ(tabs->Caption(1), "Patches");
}

TEST_F(GeometryFixture, ClosingTheWindowRaisesTheCloseEvents) {
    std::vector<std::string> events;
    auto* canvas = new Canvas(window, "canvas");
    canvas->Close = [&] { events.push_back("canvas"); };
    window.Close = [&] { events.push_back("window"); };
    window.Show();
    // The controls get their Close before the window does, the same order as for Open.
    window.CloseWindow();
    EXPECT_EQ(events, (std::vector<std::string>{"canvas", "window"}));
    EXPECT_FALSE(window.Visible());
}

TEST(WindowSize, AFixedSizeWindowTakesANewSizeInEitherOrder) {
    Window sizedFirst;
    sizedFirst.SetSize(400, 300);
    sizedFirst.SetResizeable(false);
    Window fixedFirst;
    fixedFirst.SetResizeable(false);
    fixedFirst.SetSize(400, 300);
    // Fixing the size must not hold the window at an earlier one: a SetSize that comes after
    // SetResizeable(false) still has to take effect.
    for (Window* window : {&sizedFirst, &fixedFirst}) {
        EXPECT_EQ(window->Width(), 400);
        EXPECT_EQ(window->Height(), 300);
    }
}

TEST(EdgeLocks, ControlsFollowTheLockedEdgesWhenTheWindowGrows) {
    Window window;
    window.SetSize(200, 200);
    auto* moving = new PushButton(window, "moving");
    moving->SetBounds(150, 10, 40, 18);
    // Locked to the right edge but not to the left, so the button moves with the right edge
    // instead of growing.
    moving->SetLocks(false, true, true, false);
    auto* tabs = new TabPanel(window, "tabs");
    tabs->SetBounds(0, 40, 200, 160);
    tabs->SetLocks(true, true, true, true);
    tabs->AppendTab("one");
    auto* inner = new PushButton(window, "inner");
    inner->SetParent(tabs, 0);
    inner->SetBounds(150, 170, 40, 18);
    inner->SetLocks(false, false, true, true);
    auto* fixed = new PushButton(window, "fixed");
    fixed->SetBounds(10, 10, 40, 18);
    window.Show();
    // Resized through the Qt widget, as when the user drags the frame, by 50 across and 20 down.
    // The tabs, locked on all sides, grow from 200 by 160 to 250 by 180; inner, locked to the far
    // edges, moves from 150, 170 to 200, 190; fixed, with its locks left as they were, stays.
    window.widget()->resize(window.widget()->width() + 50, window.widget()->height() + 20);
    ASSERT_EQ(window.Width(), 250);
    EXPECT_EQ(moving->Left(), 200);
    EXPECT_EQ(tabs->Width(), 250);
    EXPECT_EQ(tabs->Height(), 180);
    EXPECT_EQ(inner->Left(), 200);
    EXPECT_EQ(inner->Top(), 190);
    EXPECT_EQ(fixed->Left(), 10);
}

}  // namespace
