/*
 * Checks drawing pixel by pixel on small pictures: which pixels lines and rectangles cover, how a
 * mask hides parts of a picture, and what colours and missing pictures give. Each test draws
 * through a picture's Graphics and reads the result back from its image.
 */
#include <gtest/gtest.h>
#include <QColor>

#include "platform/ui/Color.h"
#include "platform/ui/Picture.h"

using namespace platform;

namespace {

bool isBlack(Picture& p, int x, int y) {
    return p.image().pixelColor(x, y) == QColor(Qt::black);
}

TEST(Graphics, LinesDrawBothEndPoints) {
    auto picture = Picture::New(10, 10);
    Graphics& g = picture->Graphics();
    g.ForeColor = RGB(0, 0, 0);
    // Both ends count, so 2 to 6 covers five pixels, and a line from a point to itself still draws
    // one.
    g.DrawLine(2, 1, 6, 1);
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(isBlack(*picture, x, 1), x >= 2 && x <= 6) << x;
    g.DrawLine(8, 8, 8, 8);
    EXPECT_TRUE(isBlack(*picture, 8, 8));
    EXPECT_FALSE(isBlack(*picture, 8, 7));
}

TEST(Graphics, RectanglesUseThePenInside) {
    auto picture = Picture::New(10, 10);
    Graphics& g = picture->Graphics();
    g.ForeColor = RGB(0, 0, 0);
    g.PenWidth = 2;
    g.PenHeight = 2;
    // The rectangle spans 1 to 8, and the pen of 2 goes inwards: 1 and 2 are drawn on one side, 7
    // and 8 on the other. So 3, 3 is still inside and 9, 9 already outside.
    g.DrawRect(1, 1, 8, 8);
    EXPECT_TRUE(isBlack(*picture, 1, 1));
    EXPECT_TRUE(isBlack(*picture, 2, 2));
    EXPECT_TRUE(isBlack(*picture, 8, 8));
    EXPECT_FALSE(isBlack(*picture, 3, 3));
    EXPECT_FALSE(isBlack(*picture, 9, 9));
    g.ClearRect(0, 0, 10, 10);
    EXPECT_EQ(picture->image().pixelColor(1, 1), QColor(Qt::white)) << "a picture clears to white";
}

TEST(Graphics, MaskDecidesWhatIsDrawn) {
    auto picture = Picture::New(4, 1);
    picture->Graphics().ForeColor = RGB(0, 0, 255);
    picture->Graphics().FillRect(0, 0, 4, 1);
    Graphics& mask = picture->Mask()->Graphics();
    mask.ForeColor = RGB(255, 255, 255);
    // White in the mask hides and black, which the rest of it keeps, shows: pixels 0 and 1 vanish,
    // 2 and 3 stay.
    mask.FillRect(0, 0, 2, 1);
    const QImage shown = picture->Composed();
    EXPECT_EQ(shown.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(shown.pixelColor(3, 0).alpha(), 255);

    auto target = Picture::New(4, 1);
    target->Graphics().DrawPicture(*picture, 0, 0, 4, 1, 0, 0, 4, 1);
    // The hidden pixel leaves the target's own white in place.
    EXPECT_EQ(target->image().pixelColor(0, 0), QColor(Qt::white));
    EXPECT_EQ(target->image().pixelColor(3, 0), QColor(0, 0, 255));

    // Part of the picture, drawn at the same place: only that part is covered.
    auto part = Picture::New(4, 1);
    // One pixel is taken from 2 and drawn at 2, so 3 stays white although the source is blue there
    // too.
    part->Graphics().DrawPicture(*picture, 2, 0, 1, 1, 2, 0, 1, 1);
    EXPECT_EQ(part->image().pixelColor(2, 0), QColor(0, 0, 255));
    EXPECT_EQ(part->image().pixelColor(3, 0), QColor(Qt::white));
}

TEST(Graphics, ColoursFromHsvAndText) {
    EXPECT_EQ(HSV(0, 0, 1.1), RGB(255, 255, 255)) << "values above 1 are clamped";
    EXPECT_EQ(HSV(0, 0, 0), RGB(0, 0, 0));
    EXPECT_EQ(HSV(0, 1, 1), RGB(255, 0, 0));
    auto picture = Picture::New(50, 20);
    Graphics& g = picture->Graphics();
    g.TextSize = 9;
    EXPECT_GT(g.StringWidth("minLOffset=30"), g.StringWidth("m"));
}

TEST(Picture, MissingResourceGivesNothing) {
    EXPECT_EQ(Picture::FromResource(99999), nullptr);
    // A side of 0 gives null rather than an empty picture, so callers must check the result.
    EXPECT_EQ(Picture::New(0, 5), nullptr);
}

}  // namespace
