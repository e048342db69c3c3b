#pragma once

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <QApplication>
#include <QHelpEvent>
#include <QTabBar>
#include <QTest>
#include <QToolTip>
#include <QTreeWidget>

#include "app/App.h"
#include "app/MainWindow.h"
#include "app/MasterList.h"
#include "platform/dialogs/ScriptedDialogService.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/EditField.h"
#include "platform/ui/Listbox.h"
#include "platform/ui/Panels.h"
#include "platform/ui/PopupMenu.h"
#include "tests/engine/LibraryFixtures.h"
#include "tests/support/TempFolder.h"

// The real main window over an application folder of its own with Data/Library, maps
// folders and a folder of packages outside the library; every dialog is scripted.
class PatchesTabTest : public testing::Test {
protected:
    using FolderItem = platform::FolderItem;
    using Kind = platform::ScriptedDialogService::Kind;

    struct Entry {
        std::string file;
        bool applied = false;
    };

    PatchesTabTest() : previousApplicationFolder_(platform::ApplicationFolder()) {
        platform::SetApplicationFolder(temp.makeFolder("app"));
        library = temp.makeFolder("app/Data/Library");
        maps = temp.makeFolder("maps");
        otherMaps = temp.makeFolder("other maps");
        packages = temp.makeFolder("packages");
        masterList({});
    }
    ~PatchesTabTest() override { platform::SetApplicationFolder(previousApplicationFolder_); }

    // An index.xml naming these library files, in order.
    void masterList(const std::vector<std::string>& files) const {
        std::string text = "<list>\n";
        for (const std::string& file : files)
            text += "  <library file=\"" + file + "\"/>\n";
        testing_support::writeFile(index(), text + "</list>\n");
    }
    FolderItem index() const { return library.Child("index.xml"); }

    // A library file as the library store writes it.
    FolderItem libraryFile(const std::string& name, const FolderItem& folder,
                           const std::vector<Entry>& entries) const {
        return libraryFile(name, folder.AbsolutePath(), entries);
    }
    FolderItem libraryFile(const std::string& name, const std::string& path,
                           const std::vector<Entry>& entries) const {
        std::string text = "<library>\n<target address=\"" + path + "\" />\n";
        for (const Entry& entry : entries) {
            text += "<patch file=\"" + entry.file + "\" applied=\"" +
                    (entry.applied ? "true" : "false") + "\" />\n";
        }
        const FolderItem file = library.Child(name);
        testing_support::writeFile(file, text + "</library>\n");
        return file;
    }

    // A package for `map` with `description`, in `folder`.
    static FolderItem package(const FolderItem& folder, const std::string& name,
                              const std::string& map, const std::string& description) {
        const FolderItem file = folder.Child(name);
        testing_support::writeFile(file, library_fixtures::Package(map, description));
        return file;
    }

    void chooseTab(int page) {
        QTabBar* tabs = window.TabPanel1->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(page).center());
    }
    void choosePatches() {
        chooseTab(quarvelt::main::InfoPage);
        chooseTab(quarvelt::main::PatchesPage);
    }
    static void press(platform::PushButton* button) {
        QTest::mouseClick(button->widget(), Qt::LeftButton);
    }

    QTreeWidget* tree() const { return static_cast<QTreeWidget*>(window.patch_list->widget()); }
    void clickRow(int row) {
        const QRect cell = tree()->visualItemRect(tree()->topLevelItem(row));
        QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, cell.center());
    }
    void key(Qt::Key key) { QTest::keyClick(tree(), key); }
    // Presses the mouse on row `from`, moves it to row `to` and releases it there.
    void drag(int from, int to) {
        const QPoint start = tree()->visualItemRect(tree()->topLevelItem(from)).center();
        const QPoint end = tree()->visualItemRect(tree()->topLevelItem(to)).center();
        QTest::mousePress(tree()->viewport(), Qt::LeftButton, {}, start);
        QTest::mouseMove(tree()->viewport(), end);
        QTest::mouseRelease(tree()->viewport(), Qt::LeftButton, {}, end);
    }

    // The text of the tooltip that the mouse resting at `point` of `widget` brings up;
    // empty for none.
    static std::string toolTipAt(QWidget* widget, QPoint point) {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->inherits("QTipLabel"))
                top->close();  // the tooltip shown last
        }
        QHelpEvent event(QEvent::ToolTip, point, widget->mapToGlobal(point));
        QApplication::sendEvent(widget, &event);
        // A long word may break anywhere in a tooltip: it holds zero-width spaces there.
        return QToolTip::isVisible() ? QToolTip::text().remove(QChar(0x200B)).toStdString()
                                     : std::string();
    }
    std::string rowToolTip(int row, int column) const {
        const QRect cell = tree()->visualRect(tree()->model()->index(row, column));
        return toolTipAt(tree()->viewport(), cell.center());
    }

    // What the row display shows: the button's caption and state, and the description.
    std::string display() const {
        return window.install_push->Caption() +
               (window.install_push->Enabled() ? ", enabled, " : ", disabled, ") + "\"" +
               window.patch_descript->Text() + "\"";
    }
    std::vector<std::string> popupRows() const {
        std::vector<std::string> rows;
        for (int i = 0; i < window.library_popup->ListCount(); ++i)
            rows.push_back(window.library_popup->List(i));
        return rows;
    }
    std::vector<std::string> listRows() const {
        std::vector<std::string> rows;
        for (int i = 0; i < window.patch_list->ListCount(); ++i)
            rows.push_back(window.patch_list->Cell(i, 0) + " | " + window.patch_list->Cell(i, 1));
        return rows;
    }
    // The explanations of the error alerts shown so far.
    std::vector<std::string> errors() const {
        std::vector<std::string> texts;
        for (const auto& shown : dialogs.shown()) {
            if (shown.kind == Kind::Alert && shown.alert.Message == "Error")
                texts.push_back(shown.alert.Explanation);
        }
        return texts;
    }

    testing_support::TempFolder temp;
    FolderItem library{temp.item()};
    FolderItem maps{temp.item()};
    FolderItem otherMaps{temp.item()};
    FolderItem packages{temp.item()};
    platform::ScriptedDialogService dialogs;
    quarvelt::App app;
    quarvelt::main window;

private:
    FolderItem previousApplicationFolder_;
};
