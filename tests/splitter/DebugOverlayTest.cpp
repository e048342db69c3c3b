/*
 * Exercises the debug overlay that draws a splitter's box, travel range, offset lines and labels
 * over its window. Pixels are read at three stages: the picture p that receives the marks, its
 * mask, which decides how opaque a pixel becomes, and the widget's surface after a repaint.
 * setDebug(true) links bar and overlay and draws the marks; a repaint then copies the rectangle
 * kept in minXdrawn, minYdrawn, maxXdrawn and maxYdrawn. A missing overlay and a missing picture
 * are told apart by the dialog texts and by the state they leave in the bar.
 */
#include <gtest/gtest.h>
#include <QColor>
#include <QMainWindow>
#include <QTest>
#include <QWidget>

#include "platform/dialogs/ScriptedDialogService.h"
#include "platform/ui/EditField.h"
#include "platform/ui/Listbox.h"
#include "platform/ui/Window.h"
#include "splitter/CanvasSmartSplitterDebugger.h"
#include "splitter/SmartSplitter.h"
#include "tests/splitter/MouseEvents.h"
#include "tests/splitter/SplitterWindow.h"

using splitter::CanvasSmartSplitterDebugger;
using splitter::SmartSplitter;

namespace {

// Both messages are compared character by character, runs of spaces included.
const std::string kNoOverlay =
    "SmartSplitter 'bar' needs a CanvasSmartSplitterDebugger to be present in the window for "
    "debug mode to work.";
const std::string kNoMemory =
    "CanvasSmartSplitterDebugger can not be initialized.   Not enough available memory.";

// An overlay whose picture can never be had, as when memory is short.
class StarvedDebugger : public CanvasSmartSplitterDebugger {
public:
    using CanvasSmartSplitterDebugger::CanvasSmartSplitterDebugger;

protected:
    // Fails the overlay's picture creation, so p stays null and the code that draws has to manage
    // without it.
    std::shared_ptr<platform::Picture> newPicture(int, int, int) override { return nullptr; }
};

// A window laid out like the program's "Patches" page: a list above the bar and a text
// field below it, the bar attaching both when it opens; an overlay of type Overlay (or
// none) created last so that it lies over everything.
template <class Overlay>
struct DebugWindow : SplitterWindow {
    // Members are built in this order, after the base window and before the constructor body. The
    // dialog service therefore exists when the window opens and can record messages raised then.
    platform::ScriptedDialogService dialogs;
    platform::Listbox& above = add<platform::Listbox>("above", 20, 67, 288, 150);
    SmartSplitter& bar = horizontalBar();
    platform::EditField& below = add<platform::EditField>("below", 20, 229, 288, 53);
    Overlay* overlay = nullptr;

    explicit DebugWindow(bool withOverlay = true, bool debugAtOpen = false) {
        // Set before Show(), because a bar with Debug on looks for its overlay when the window
        // opens.
        bar.Debug = debugAtOpen;
        if (withOverlay)
            overlay = &add<Overlay>("overlay", 0, 0, 10, 10);
        window.Show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.widget()));
    }
};

// Reads one mask pixel; p must not be null. White means that nothing was drawn and becomes alpha 0
// on the surface, while the darker greys become partly opaque.
QColor maskAt(CanvasSmartSplitterDebugger& overlay, int x, int y) {
    return overlay.p->Mask()->image().pixelColor(x, y);
}

TEST(DebugOverlay, MarksTheSplitterItsRangeAndItsLabelsOnTheMaskedPicture) {
    DebugWindow<CanvasSmartSplitterDebugger> w;
    ASSERT_EQ(w.overlay->Width(), 400) << "the overlay stretches over its window";
    // The upper limit is the field's lower edge, 229 + 53 = 282. The lower limit, 58, lies the
    // bar's thickness of 9 above the list's top at 67.
    ASSERT_EQ(w.bar.MinLimit, 58);
    ASSERT_EQ(w.bar.MaxLimit, 282);
    w.bar.setDebug(true);
    ASSERT_EQ(w.bar.debugCanvas, w.overlay);
    ASSERT_TRUE(w.overlay->p);
    EXPECT_TRUE(w.dialogs.texts().empty());

    // The dirty rectangle: the bar's own box and its range box, from 58 to 282.
    EXPECT_EQ(w.overlay->minXdrawn, 20);
    EXPECT_EQ(w.overlay->minYdrawn, 58);
    // The maximum is one past the last marked column: the bar ends at 20 + 288 = 308, and its
    // right edge is drawn in columns 306 and 307.
    EXPECT_EQ(w.overlay->maxXdrawn, 308);
    EXPECT_EQ(w.overlay->maxYdrawn, 282);

    const QColor line(68, 68, 68);
    const QColor label(34, 34, 34);
    const QColor clear(255, 255, 255);
    EXPECT_EQ(maskAt(*w.overlay, 307, 222), line) << "the bar's right edge";
    EXPECT_EQ(maskAt(*w.overlay, 306, 222), line) << "two pixels wide, as on the picture";
    EXPECT_EQ(w.overlay->p->image().pixelColor(307, 222), QColor(0, 150, 0)) << "in green";
    EXPECT_EQ(maskAt(*w.overlay, 40, 88), line) << "the min offset line, 58 + 30";
    EXPECT_EQ(w.overlay->p->image().pixelColor(40, 88), QColor(0, 0, 150)) << "in blue";
    EXPECT_EQ(maskAt(*w.overlay, 21, 62), label) << "the minLimit label's box";
    EXPECT_EQ(maskAt(*w.overlay, 200, 150), clear) << "nothing drawn there";
    EXPECT_EQ(maskAt(*w.overlay, 350, 20), clear);

    // A repaint copies the dirty rectangle, partly opaque where marks are.
    w.overlay->widget()->repaint();
    EXPECT_GT(w.overlay->surface().pixelColor(307, 222).alpha(), 0);
    EXPECT_LT(w.overlay->surface().pixelColor(307, 222).alpha(), 255);
    EXPECT_EQ(w.overlay->surface().pixelColor(200, 150).alpha(), 0);

    // Right after clearing, the rectangle is empty and a repaint copies nothing.
    w.overlay->clearP();
    // The empty rectangle is stored inside out, with its minimum at the window's size of 400 by
    // 300 and its maximum at 0, so that the first mark can pull both towards itself.
    EXPECT_EQ(w.overlay->minXdrawn, 400);
    EXPECT_EQ(w.overlay->minYdrawn, 300);
    EXPECT_EQ(w.overlay->maxXdrawn, 0);
    EXPECT_EQ(w.overlay->maxYdrawn, 0);
    w.overlay->Refresh(true);
    w.overlay->widget()->repaint();
    EXPECT_EQ(w.overlay->surface().pixelColor(307, 222).alpha(), 0);

    // Attached controls in red, a hidden one crossed as well.
    w.above.SetVisible(false);
    w.overlay->markControl(w.above);
    EXPECT_EQ(w.overlay->p->image().pixelColor(20, 67), QColor(200, 0, 0));
    // The list spans 20 to 308 and 67 to 217, which puts its centre at 164, 142; the pixel read
    // lies just left of and above it.
    EXPECT_EQ(maskAt(*w.overlay, 163, 141), line) << "where the cross's lines meet";

    w.bar.setDebug(false);
    EXPECT_FALSE(w.overlay->debug);
    EXPECT_EQ(w.bar.debugCanvas, nullptr);
}

TEST(DebugOverlay, FollowsTheBarWhileItIsDragged) {
    DebugWindow<CanvasSmartSplitterDebugger> w;
    w.bar.setDebug(true);
    const auto mouse = [&](QEvent::Type type, QPoint inWindow, Qt::MouseButtons held) {
        sendMouse(w.window, w.bar, type, inWindow, held);
    };
    // Takes hold of the bar 4 pixels below its top at 218. The move to 182 keeps that distance,
    // hence the new top of 178.
    mouse(QEvent::MouseButtonPress, {164, 222}, Qt::LeftButton);
    // Brings the surface up to date with the bar at its old place, so that the empty pixel at 226
    // later shows a mark that went away.
    w.overlay->widget()->repaint();
    mouse(QEvent::MouseMove, {164, 182}, Qt::LeftButton);
    ASSERT_EQ(w.bar.Top(), 178);
    w.overlay->widget()->repaint();
    const QImage shown = w.overlay->surface();
    // The bar is 9 thick, so its last row is 178 + 8 = 186 now and was 218 + 8 = 226 before.
    EXPECT_GT(shown.pixelColor(100, 186).alpha(), 0) << "the bar's lower edge at its new place";
    EXPECT_EQ(shown.pixelColor(100, 226).alpha(), 0) << "and no longer at the old one";
    mouse(QEvent::MouseButtonRelease, {164, 182}, Qt::NoButton);
}

TEST(DebugOverlay, TheTwoMessages) {
    // No overlay is added and Debug is already on at opening, which gives the first message.
    // setDebug(true) searches again, repeats the message and leaves Debug off.
    DebugWindow<CanvasSmartSplitterDebugger> none(false, true);
    EXPECT_EQ(none.dialogs.texts(), std::vector<std::string>{kNoOverlay}) << "when it opens";
    none.bar.setDebug(true);
    EXPECT_EQ(none.dialogs.texts(), (std::vector<std::string>{kNoOverlay, kNoOverlay}));
    EXPECT_FALSE(none.bar.Debug);
    EXPECT_EQ(none.bar.debugCanvas, nullptr);
    none.dialogs.clear();

    DebugWindow<StarvedDebugger> starved;
    starved.bar.setDebug(true);
    // Asks for the missing picture once more; the call has to cope with the null and must not
    // repeat the message.
    starved.overlay->clearP();
    EXPECT_EQ(starved.dialogs.texts(), std::vector<std::string>{kNoMemory}) << "once only";
    EXPECT_TRUE(starved.bar.Debug) << "the splitter works as without an overlay";
    EXPECT_EQ(starved.overlay->p, nullptr);
}

}  // namespace
