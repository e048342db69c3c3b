/*
 * Builds the menu bar with its two menus and hands out one shared instance, created on first
 * request. The constructor runs the two builders in turn, and each appends its finished menu, so
 * their order is the order of the menus on the bar.
 */
#include "app/MenuBar1.h"

#include <memory>
#include <string>

namespace quarvelt {

namespace {

std::unique_ptr<MenuBar1> implicitInstance;

std::unique_ptr<platform::MenuItem> item(const char* name, const char* caption,
                                         const char* shortcut = "") {
    return std::make_unique<platform::MenuItem>(name, caption, shortcut);
}

}  // namespace

MenuBar1::MenuBar1() {
    Untitled0();
    Untitled1();
}

// A call after Release builds a new bar, so a reference taken before Release must not be used
// afterwards.
MenuBar1& MenuBar1::Instance() {
    if (!implicitInstance)
        implicitInstance = std::make_unique<MenuBar1>();
    return *implicitInstance;
}

void MenuBar1::Release() {
    implicitInstance.reset();
}

void MenuBar1::Untitled0() {
    auto file = item("FileMenu", "&File");
    file->Append(std::make_unique<platform::QuitMenuItem>("FileQuit", "&Quit", "Cmd+Q"));
    Append(std::move(file));
}

void MenuBar1::Untitled1() {
    auto edit = item("EditMenu", "&Edit");
    edit->Append(item("EditUndo", "&Undo", "Cmd+Z"));
    edit->Append(item("UntitledMenu1", "-"));
    edit->Append(item("EditCut", "Cu&t", "Cmd+X"));
    edit->Append(item("EditCopy", "&Copy", "Cmd+C"));
    edit->Append(item("EditPaste", "&Paste", "Cmd+V"));
    edit->Append(item("EditClear", "&Delete"));
    edit->Append(item("UntitledMenu0", "-"));
    edit->Append(item("EditSelectAll", "Select &All", "Cmd+A"));
    Append(std::move(edit));
}

}  // namespace quarvelt
