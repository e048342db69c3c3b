/*
 * Checks how menu items tie their captions, shortcuts and enabled state to Qt actions. The tests
 * build menus through Append, look items up by name with Find, and press them by triggering their
 * QAction. The edit items depend on which widget has the focus, so that test shows a real window
 * with a text field and calls UpdateEditItems after a focus or selection change, before it reads
 * Enabled.
 */
#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QTest>

#include "platform/ui/Application.h"
#include "platform/ui/EditField.h"
#include "platform/ui/MenuBar.h"
#include "platform/ui/Window.h"

using namespace platform;

namespace {

TEST(MenuBar, ShortcutTextsMapToTheCommandModifier) {
    // Qt::CTRL stands for the Command key on macOS and for Control elsewhere, so one sequence
    // serves every platform.
    EXPECT_EQ(ShortcutSequence("Cmd+Q"), QKeySequence(Qt::CTRL | Qt::Key_Q));
    EXPECT_EQ(ShortcutSequence("Cmd+Shift+Z"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    EXPECT_TRUE(ShortcutSequence("").isEmpty());
}

TEST(MenuBar, ItemsCaptionsSeparatorsAndTheQuitItem) {
    Application app;
    MenuBar bar;
    MenuItem& file = bar.Append(std::make_unique<MenuItem>("FileMenu", "&File"));
    file.Append(std::make_unique<QuitMenuItem>("FileQuit", "&Quit", "Cmd+Q"));
    MenuItem& separator = file.Append(std::make_unique<MenuItem>("UntitledMenu1", "-"));
    EXPECT_TRUE(separator.action()->isSeparator());
    EXPECT_EQ(bar.Find("FileQuit")->KeyboardShortcut(), "Cmd+Q");
    EXPECT_EQ(bar.Find("FileQuit")->action()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    EXPECT_EQ(file.menu()->title(), "&File");
    // The separator is an action of the menu too, so the quit item and the separator make two.
    EXPECT_EQ(file.menu()->actions().size(), 2);

    bar.Find("FileQuit")->action()->trigger();
    EXPECT_EQ(app.QuitCode(), 0);
}

TEST(MenuBar, EditItemsFollowTheFocusedTextField) {
    MenuBar bar;
    MenuItem& edit = bar.Append(std::make_unique<MenuItem>("EditMenu", "&Edit"));
    for (const char* name : {"EditUndo", "EditCopy", "EditPaste", "EditClear", "EditSelectAll"})
        edit.Append(std::make_unique<MenuItem>(name, name));
    Window window;
    window.SetMenuBar(&bar);
    auto* field = new EditField(window, "field");
    field->SetBounds(10, 10, 100, 20);
    field->SetText("hello");
    window.Show();
    QApplication::setActiveWindow(window.widget());
    field->widget()->setFocus();
    auto* line = static_cast<QLineEdit*>(field->widget());
    // An empty selection is the precondition for the disabled EditCopy below, however the field
    // came by its focus.
    line->deselect();
    bar.UpdateEditItems();
    EXPECT_FALSE(bar.Find("EditCopy")->Enabled()) << "nothing selected";
    EXPECT_TRUE(bar.Find("EditSelectAll")->Enabled());

    // The order matters: this selects all of "hello", which enables EditCopy and lets EditClear
    // below empty the whole field.
    bar.Find("EditSelectAll")->action()->trigger();
    EXPECT_EQ(line->selectedText(), "hello");
    bar.UpdateEditItems();
    EXPECT_TRUE(bar.Find("EditCopy")->Enabled());
    bar.Find("EditClear")->action()->trigger();
    EXPECT_EQ(field->Text(), "");

    // The text field still exists but no longer has the focus, and that alone must disable
    // EditSelectAll.
    field->widget()->clearFocus();
    bar.UpdateEditItems();
    EXPECT_FALSE(bar.Find("EditSelectAll")->Enabled()) << "no text field has the focus";
}

}  // namespace
