/*
 * Checks when a popup menu raises its Change event and what it reports as selected. The fixture
 * records ListIndex at each Change, so a test can compare the whole sequence of selections and not
 * just the last one.
 */
#include <gtest/gtest.h>
#include <QComboBox>
#include <QTest>

#include "platform/ui/PopupMenu.h"
#include "platform/ui/Window.h"

using namespace platform;

namespace {

struct PopupFixture : testing::Test {
    Window window;
    PopupMenu* popup = new PopupMenu(window, "popup");
    int changes = 0;
    std::vector<int> seen;

    PopupFixture() {
        popup->SetBounds(10, 10, 120, 20);
        popup->Change = [this] {
            // ListIndex is read inside the handler, which proves that the new selection is already
            // in place when Change is raised.
            ++changes;
            seen.push_back(popup->ListIndex());
        };
    }
};

TEST_F(PopupFixture, AddingRowsSelectsNoneAndRaisesNothing) {
    popup->AddRow("first");
    popup->AddRow("second");
    EXPECT_EQ(popup->ListIndex(), -1);
    EXPECT_EQ(popup->Text(), "");
    EXPECT_EQ(changes, 0);
}

TEST_F(PopupFixture, SettingListIndexFromCodeRaisesChangeOncePerChange) {
    popup->AddRow("first");
    popup->AddRow("second");
    popup->SetListIndex(0);
    // Selecting the row that is already selected adds nothing to seen, so the three calls leave
    // {0, 1}.
    popup->SetListIndex(0);
    popup->SetListIndex(1);
    EXPECT_EQ(seen, (std::vector<int>{0, 1}));
    popup->AddRow("third");
    EXPECT_EQ(popup->ListIndex(), 1) << "adding keeps the selection";
}

TEST_F(PopupFixture, RebuildingThenSelectingRowZeroRaisesChange) {
    popup->AddRow("a");
    popup->SetListIndex(0);
    popup->DeleteAllRows();
    EXPECT_EQ(popup->ListIndex(), -1);
    popup->AddRow("b");
    EXPECT_EQ(popup->ListIndex(), -1);
    popup->SetListIndex(0);
    // The first 0 dates from before the rebuild and the second from after it. Deleting the rows
    // resets the index to -1 without raising Change, or a -1 would stand between them.
    EXPECT_EQ(seen, (std::vector<int>{0, 0}));
}

TEST_F(PopupFixture, UsersChoiceRaisesChange) {
    popup->AddRow("first");
    popup->AddRow("second");
    popup->SetListIndex(0);
    window.Show();
    QTest::keyClick(popup->widget(), Qt::Key_Down);
    EXPECT_EQ(popup->ListIndex(), 1);
    EXPECT_EQ(seen, (std::vector<int>{0, 1}));
}

}  // namespace
