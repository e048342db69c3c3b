/*
 * Checks a panel with a scroll bar inside the main window: its layout and text, and that the text
 * moves up by exactly the bar's value. The fixture builds a new app and window for each test and
 * reads the text's position in two ways, from the control's own Top() and from where the Qt widget
 * really stands. The last test builds its own objects, since it needs the pictures gone
 * beforehand.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QScrollBar>

#include "app/App.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Panels.h"
#include "platform/ui/ScrollBar.h"
#include "platform/ui/StaticText.h"
#include "tests/app/AppTesting.h"

namespace {

using platform::RectControl;

std::vector<int> bounds(const RectControl& control) {
    return {control.Left(), control.Top(), control.Width(), control.Height()};
}

class InfoPanelTest : public testing::Test {
protected:
    // Members are built in this order: the window comes after the app, and the reference to its
    // panel comes last because it needs the window.
    quarvelt::App app;
    RecordingMain window;
    quarvelt::scroll_text& panel = window.infoPanel();

    // Gives the Qt widget itself, so the tests can step, page and drag as a user would.
    QScrollBar& bar() { return *qobject_cast<QScrollBar*>(panel.ScrollBar1->widget()); }
    // Where the text's top edge stands, as the panel shows it.
    int textTop() const {
        // Relative to the panel, so 0 at rest, while Top() is then 39.
        return panel.scroll_statictext->widget()->mapTo(panel.widget(), QPoint(0, 0)).y();
    }
};

TEST_F(InfoPanelTest, IsEmbeddedInTheInfoPageWithItsControls) {
    EXPECT_EQ(panel.Parent(), window.TabPanel1);
    EXPECT_EQ(panel.PanelIndex(), quarvelt::main::InfoPage);
    EXPECT_EQ(bounds(panel), (std::vector{20, 39, 360, 261}));
    EXPECT_EQ(bounds(*panel.ScrollBar1), (std::vector{364, 39, 16, 261}));
    EXPECT_EQ(bounds(*panel.Background_canvas), (std::vector{20, 39, 342, 261}));
    EXPECT_EQ(bounds(*panel.scroll_canvas), (std::vector{20, 39, 186, 516}));
    EXPECT_EQ(bounds(*panel.scroll_statictext), (std::vector{20, 39, 186, 494}));
    EXPECT_EQ(panel.scroll_statictext->Parent(), panel.scroll_canvas);
    EXPECT_EQ(panel.Background_canvas->Backdrop(), quarvelt::SorvaneAI());
    EXPECT_TRUE(panel.scroll_statictext->MultiLine());

    const auto& scroll = *panel.ScrollBar1;
    // The maximum is the text's height less the panel's: 494 - 261 = 233.
    EXPECT_EQ((std::vector{scroll.Minimum(), scroll.Maximum(), scroll.Value(), scroll.LineStep(),
                           scroll.PageStep()}),
              (std::vector{0, 233, 0, 1, 20}));
    EXPECT_TRUE(scroll.LiveScroll());
}

TEST_F(InfoPanelTest, TextIsParagraphsOfOneLineWithAnEmptyLineBetween) {
    std::vector<std::string> lines;
    std::string text = panel.scroll_statictext->Text();
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find('\r', start);
        // For the last line `end` is npos, and the huge count makes substr take all that is left.
        lines.push_back(text.substr(start, end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    // Five paragraphs with four empty lines between them, at the odd indexes 1 to 7.
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[0], "The Quarvelt");
    for (std::size_t i = 1; i < lines.size(); i += 2)
        EXPECT_EQ(lines[i], "") << "line " << i;
    EXPECT_EQ(text.find('\n'), std::string::npos);
}

TEST_F(InfoPanelTest, OneStepToTheEndMovesTheTextUpByThatMuchAndBackRestoresIt) {
    bar().setValue(233);
    // The top is now -194, and -194 + 494 = 300, which is also 39 + 261.
    EXPECT_EQ(panel.scroll_statictext->Top(), 39 - 233);
    EXPECT_EQ(textTop(), -233);
    EXPECT_EQ(panel.scroll_statictext->Top() + panel.scroll_statictext->Height(),
              panel.Top() + panel.Height())
        << "the text's bottom edge meets the panel's";
    EXPECT_EQ(panel.previous_scroll, 233);

    bar().setValue(0);
    EXPECT_EQ(panel.scroll_statictext->Top(), 39);
    EXPECT_EQ(textTop(), 0);
    EXPECT_EQ(panel.previous_scroll, 0);
}

TEST_F(InfoPanelTest, ManySmallStepsLeaveTheTextWhereOneStepWould) {
    for (int i = 0; i < 7; ++i)
        bar().triggerAction(QAbstractSlider::SliderSingleStepAdd);
    for (int i = 0; i < 4; ++i)
        bar().triggerAction(QAbstractSlider::SliderPageStepAdd);
    bar().triggerAction(QAbstractSlider::SliderSingleStepSub);
    bar().setSliderDown(true);
    // The bar goes 7, 87, then 86 before the drag, which ends at 120; three pages back give 60.
    // Any rounding or missed step would add up in the text's position.
    for (int position : {90, 140, 200, 120})
        bar().setSliderPosition(position);
    bar().setSliderDown(false);
    for (int i = 0; i < 3; ++i)
        bar().triggerAction(QAbstractSlider::SliderPageStepSub);

    ASSERT_EQ(bar().value(), 60);
    EXPECT_EQ(panel.scroll_statictext->Top(), 39 - 60);
    EXPECT_EQ(textTop(), -60);
    EXPECT_EQ(panel.previous_scroll, 60);
}

TEST(InfoPanelWithoutPicture, HasNoBackdropAndScrollsAsUsual) {
    // Comes before the app and window so that it is in force while they are built.
    PicturesMissing missing;
    quarvelt::App app;
    RecordingMain window;
    quarvelt::scroll_text& panel = window.infoPanel();
    EXPECT_EQ(panel.Background_canvas->Backdrop(), nullptr);

    // Sets the value through the control instead of the Qt widget; the text must follow here too.
    panel.ScrollBar1->SetValue(233);
    EXPECT_EQ(panel.scroll_statictext->Top(), 39 - 233);
    panel.ScrollBar1->SetValue(0);
    EXPECT_EQ(panel.scroll_statictext->Top(), 39);
}

}  // namespace
