/*
 * Checks a Listbox through the QTreeWidget beneath it: cells and column widths, row pictures, and
 * how clicks and keys reach handlers before the selection changes. ListboxFixture fills three rows
 * of two columns and shows the window, since the simulated clicks need real cell positions. A
 * handler that returns true consumes the event, and the list then leaves its selection alone.
 * Several tests record the selection at the moment the handler runs, which proves the order of the
 * two.
 */
#include <gtest/gtest.h>
#include <QHeaderView>
#include <QTest>
#include <QTreeWidget>

#include "platform/ui/Color.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Listbox.h"
#include "platform/ui/Picture.h"
#include "platform/ui/Window.h"

using namespace platform;

namespace {

struct ListboxFixture : testing::Test {
    Window window;
    Listbox* list = new Listbox(window, "list");

    ListboxFixture() {
        window.SetSize(300, 200);
        list->SetBounds(10, 10, 288, 150);
        list->SetColumnCount(2);
        // The empty first entry leaves column 0 the width that remains: the viewport's width less
        // the 100 of column 1.
        list->SetColumnWidths(", 100");
        for (const char* name : {"a.qv", "b.qv", "c.qv"}) {
            list->AddRow(name);
            list->SetCell(list->LastIndex(), 1, std::string("map-") + name);
        }
        window.Show();
    }

    QTreeWidget* tree() const { return static_cast<QTreeWidget*>(list->widget()); }
    QPoint cellCentre(int row) const {
        // The rectangle is in viewport coordinates, which is why the mouse events are sent to the
        // viewport and not to the tree.
        return tree()->visualItemRect(tree()->topLevelItem(row)).center();
    }
    void click(int row) {
        QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, cellCentre(row));
    }
};

TEST_F(ListboxFixture, RowsCellsAndColumnWidths) {
    EXPECT_EQ(list->ListCount(), 3);
    EXPECT_EQ(list->LastIndex(), 2);
    EXPECT_EQ(list->Cell(1, 0), "b.qv");
    EXPECT_EQ(list->Cell(1, 1), "map-b.qv");
    EXPECT_EQ(tree()->header()->sectionSize(1), 100);
    EXPECT_EQ(tree()->header()->sectionSize(0), tree()->viewport()->width() - 100);
    // -1 stands for no selected row; LastIndex() gives the same number for a list without rows.
    EXPECT_EQ(list->ListIndex(), -1);
    list->DeleteAllRows();
    EXPECT_EQ(list->ListCount(), 0);
    EXPECT_EQ(list->LastIndex(), -1);
}

TEST_F(ListboxFixture, RowPictureIsTheSharedObject) {
    auto picture = Picture::New(8, 8);
    list->SetRowPicture(1, picture);
    // Compares the pointers, not the pixels: the list hands back the picture it was given.
    EXPECT_EQ(list->RowPicture(1), picture);
    EXPECT_EQ(list->RowPicture(0), nullptr);
}

// The rows that show one picture share the icon composed from it and its mask, and a
// row set after the mask changed (drawn on, or another one) shows the new composition.
TEST_F(ListboxFixture, RowsShareOnePictureIconThatFollowsItsMask) {
    const auto alpha = [&](int row) {
        return tree()->topLevelItem(row)->icon(0).pixmap(8, 8).toImage().pixelColor(4, 4).alpha();
    };
    // Equal cache keys mean that two icons share the same data, not merely that they look alike.
    const auto iconKey = [&](int row) { return tree()->topLevelItem(row)->icon(0).cacheKey(); };
    auto picture = Picture::New(8, 8);
    picture->Mask();  // all black: opaque
    list->SetRowPicture(0, picture);
    list->SetRowPicture(1, picture);
    EXPECT_EQ(iconKey(0), iconKey(1));
    EXPECT_EQ(alpha(0), 255);

    Graphics& mask = picture->Mask()->Graphics();
    mask.ForeColor = RGB(255, 255, 255);
    mask.FillRect(0, 0, 8, 8);
    // Rows 0 and 1 keep the icon composed earlier; setting the picture on row 2 composes it anew
    // from the changed mask.
    list->SetRowPicture(2, picture);
    EXPECT_EQ(alpha(2), 0) << "the mask drawn white";
    EXPECT_NE(iconKey(2), iconKey(1));

    auto grey = Picture::New(8, 8);
    grey->image().fill(QColor(128, 128, 128));
    picture->SetMask(grey);
    list->SetRowPicture(0, picture);
    // The mask takes away as much as it is bright: 255 - 128 = 127.
    EXPECT_EQ(alpha(0), 127) << "another mask";

    // Row 3 gets the same picture under the same grey mask as row 0, so they share an icon. Row 4
    // has a null picture and a single cell, and its icon stays empty.
    list->AddRows({{{"d.qv", "map-d.qv"}, picture}, {{"e.qv"}, nullptr}});
    EXPECT_EQ(list->LastIndex(), 4);
    EXPECT_EQ(iconKey(3), iconKey(0));
    EXPECT_EQ(list->RowPicture(3), picture);
    EXPECT_EQ(list->Cell(3, 1), "map-d.qv");
    EXPECT_TRUE(tree()->topLevelItem(4)->icon(0).isNull());
}

TEST_F(ListboxFixture, CellClickComesBeforeTheListSelects) {
    std::vector<std::pair<int, int>> clicks;  // row, selection when raised
    bool consume = false;
    list->CellClick = [&](int row, int column, int x, int y) {
        clicks.push_back({row, list->ListIndex()});
        EXPECT_EQ(column, 0);
        EXPECT_GE(x, 0);
        EXPECT_GE(y, 0);
        return consume;
    };
    click(1);
    EXPECT_EQ(list->ListIndex(), 1);
    consume = true;
    click(2);
    EXPECT_EQ(list->ListIndex(), 1) << "a consumed click selects nothing";
    // The first click sees no selection yet, -1, and then selects row 1. The second sees that 1
    // and, being consumed, leaves it there.
    EXPECT_EQ(clicks, (std::vector<std::pair<int, int>>{{1, -1}, {2, 1}}));
}

// The press, the drag and the release are one click: a consumed press selects nothing
// however far the mouse then moves.
TEST_F(ListboxFixture, AConsumedPressSelectsNothingWhileTheMouseDrags) {
    list->CellClick = [](int, int, int, int) { return true; };
    // Row 0 is selected beforehand, so a press on row 1 or a drag to row 2 that got through would
    // show.
    list->SetListIndex(0);
    QTest::mousePress(tree()->viewport(), Qt::LeftButton, {}, cellCentre(1));
    QTest::mouseMove(tree()->viewport(), cellCentre(2));
    QTest::mouseRelease(tree()->viewport(), Qt::LeftButton, {}, cellCentre(2));
    EXPECT_EQ(list->ListIndex(), 0);

    // The same gesture without a handler, to show that the drag does select when the press is not
    // consumed.
    list->CellClick = nullptr;
    QTest::mousePress(tree()->viewport(), Qt::LeftButton, {}, cellCentre(1));
    QTest::mouseMove(tree()->viewport(), cellCentre(2));
    QTest::mouseRelease(tree()->viewport(), Qt::LeftButton, {}, cellCentre(2));
    EXPECT_EQ(list->ListIndex(), 2) << "a drag that the list gets moves its selection";
}

TEST_F(ListboxFixture, ArrowKeysArriveAsCharacters31And30BeforeTheListMoves) {
    std::vector<std::pair<std::string, int>> keys;  // key, selection when raised
    bool consume = false;
    // Arrow keys come as one control character, letters as their text. The recorded index is the
    // row before the list has moved.
    list->KeyDown = [&](const std::string& key) {
        keys.push_back({key, list->ListIndex()});
        return consume;
    };
    list->SetListIndex(0);
    QTest::keyClick(tree(), Qt::Key_Down);
    EXPECT_EQ(list->ListIndex(), 1);
    QTest::keyClick(tree(), Qt::Key_Up);
    EXPECT_EQ(list->ListIndex(), 0);
    consume = true;
    QTest::keyClick(tree(), Qt::Key_Down);
    EXPECT_EQ(list->ListIndex(), 0) << "a consumed key moves nothing";
    QTest::keyClick(tree(), Qt::Key_A);
    const std::string down(1, char(31));
    const std::string up(1, char(30));
    // Down is raised at row 0 and moves to 1, and Up is raised at 1 and moves back to 0. The
    // consumed Down and the A both find row 0 still selected.
    EXPECT_EQ(keys,
              (std::vector<std::pair<std::string, int>>{{down, 0}, {up, 1}, {down, 0}, {"a", 0}}));
}

// The arrows move from the selected row, whatever row Qt holds as current.
TEST_F(ListboxFixture, ArrowKeysMoveFromTheSelectedRow) {
    struct Case {
        int selected;
        Qt::Key key;
        int expected;
    };
    // With nothing selected, Down starts at row 0 and Up does nothing. At either end the selection
    // stays where it is: Up from 0 gives 0, Down from 2 gives 2.
    for (Case c : {Case{-1, Qt::Key_Down, 0}, Case{-1, Qt::Key_Up, -1}, Case{0, Qt::Key_Up, 0},
                   Case{2, Qt::Key_Down, 2}, Case{1, Qt::Key_Down, 2}}) {
        // Qt's current row is first put on 1, apart from most of the selections tried. If the
        // arrows went by it, Down with nothing selected would give 2 instead of 0.
        tree()->setCurrentItem(tree()->topLevelItem(1));
        list->SetListIndex(c.selected);
        // NoUpdate makes row 1 current without selecting it, which leaves the list with a current
        // row but no selection.
        if (c.selected < 0)
            tree()->setCurrentItem(tree()->topLevelItem(1), 0, QItemSelectionModel::NoUpdate);
        QTest::keyClick(tree(), c.key);
        EXPECT_EQ(list->ListIndex(), c.expected) << "from " << c.selected;
    }
}

TEST_F(ListboxFixture, ScrollBarSettingsReadBack) {
    // The horizontal bar is off until asked for, both in the list's own setting and in Qt's
    // policy.
    EXPECT_FALSE(list->ScrollBarHorizontal());
    EXPECT_EQ(tree()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    list->SetScrollBarHorizontal(true);
    EXPECT_TRUE(list->ScrollBarHorizontal());
}

}  // namespace
