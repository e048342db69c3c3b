#include <string>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QTest>

#include "tests/app/PatchesTabFixture.h"

namespace {

using Names = std::vector<std::string>;

// Tab goes through each page's controls as they are laid out, top to bottom and left to
// right, and stops only where the focus shows.
class TabOrderTest : public PatchesTabTest {
protected:
    TabOrderTest() {
        package(library, "a.qv", "bloodgulch", "first patch");
        libraryFile("Library 1.lib", maps, {{"a.qv"}});
        libraryFile("Library 2.lib", otherMaps, {});
        masterList({"Library 1.lib", "Library 2.lib"});
        window.widget()->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.widget()));
    }

    // The controls that Tab reaches from the tabs, in order, until it comes back to them;
    // a stop whose look does not change with the focus is marked "(focus not shown)".
    Names walk() const {
        QWidget* tabs = window.TabPanel1->FocusWidget();
        tabs->setFocus(Qt::TabFocusReason);
        // The tabs are judged once Tab has come back to them: a focus given from code
        // draws no focus frame.
        const auto judged = [this](QWidget* focus) {
            return controlHolding(focus) + (showsFocus(focus) ? "" : " (focus not shown)");
        };
        Names stops{controlHolding(tabs)};
        for (int i = 0; i < 30; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* focus = QApplication::focusWidget();
            if (focus == tabs) {
                stops.front() = judged(focus);
                return stops;
            }
            stops.push_back(judged(focus));
        }
        stops.push_back("... no way back to the tabs");
        return stops;
    }

    // Compares the focused widget's look with its look once the focus went to the window.
    static bool showsFocus(QWidget* focused) {
        if (!focused)
            return false;
        const QImage withFocus = focused->grab().toImage();
        focused->window()->setFocus(Qt::OtherFocusReason);
        const QImage without = focused->grab().toImage();
        focused->setFocus(Qt::TabFocusReason);
        return withFocus != without;
    }

    std::string controlHolding(const QWidget* focus) const {
        for (int i = 0; i < window.ControlCount(); ++i) {
            const auto* control = dynamic_cast<platform::RectControl*>(window.Control(i));
            if (control && focus && control->FocusWidget() == focus)
                return control->Name();
        }
        return focus ? std::string("a ") + focus->metaObject()->className() : "nothing";
    }
};

TEST_F(TabOrderTest, PatchesTabGoesRowByRow) {
    choosePatches();
    clickRow(0);  // enables Install
    EXPECT_EQ(walk(),
              (Names{"TabPanel1", "library_popup", "new_lib_push", "patch_list", "folder_lib_push",
                     "add_push", "remove_push", "install_push", "patch_descript", "secure_check"}));
    window.library_popup->SetListIndex(1);  // an empty library: "Install" is disabled
    EXPECT_EQ(walk(),
              (Names{"TabPanel1", "library_popup", "new_lib_push", "patch_list", "folder_lib_push",
                     "add_push", "remove_push", "patch_descript", "secure_check"}));
}

// The panel embedded under "Extra:" takes its place between the pop-up and "Create",
// whichever panel it is.
TEST_F(TabOrderTest, CreateTabGoesRowByRowThroughTheOpenPanel) {
    chooseTab(quarvelt::main::CreatePage);
    EXPECT_EQ(walk(),
              (Names{"TabPanel1", "map_mod_edit", "map_mod_push", "map_orig_edit", "map_orig_push",
                     "patch_type_popup", "extra_popup", "extra_enabled_check", "extra_mod_edit",
                     "extra_mod_push", "extra_orig_edit", "extra_orig_push", "patch_create"}));
    window.extra_popup->SetListIndex(3);
    EXPECT_EQ(walk(), (Names{"TabPanel1", "map_mod_edit", "map_mod_push", "map_orig_edit",
                             "map_orig_push", "patch_type_popup", "extra_popup",
                             "extra_enabled_check", "EditField1", "patch_create"}));
}

TEST_F(TabOrderTest, InfoTabGoesToItsScrollBar) {
    EXPECT_EQ(walk(), (Names{"TabPanel1", "ScrollBar1"}));
}

}  // namespace
