#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QKeySequence>

class QAction;
class QObject;
class QMenu;
class QMenuBar;

namespace platform {

// A menu item; with children it is a menu. Text "-" makes a separator; "&" marks the
// mnemonic letter. The shortcut text uses "Cmd+" for the platform's command modifier
// (Ctrl on Linux and Windows, Command on macOS).
class MenuItem {
public:
    MenuItem(std::string name, std::string text, std::string shortcut = {});
    virtual ~MenuItem();
    MenuItem(const MenuItem&) = delete;
    MenuItem& operator=(const MenuItem&) = delete;

    const std::string& Name() const { return name_; }
    const std::string& Text() const { return text_; }
    void SetText(const std::string& text);
    const std::string& KeyboardShortcut() const { return shortcut_; }
    bool IsSeparator() const { return text_ == "-"; }

    // Items with AutoEnable on are enabled and disabled by the platform.
    bool AutoEnable = true;
    bool Enabled() const;
    void SetEnabled(bool enabled);

    // Takes ownership of `item`.
    MenuItem& Append(std::unique_ptr<MenuItem> item);
    int Count() const { return static_cast<int>(children_.size()); }
    MenuItem& Item(int index) const { return *children_.at(index); }
    // This item or the first one below it with `name`, or nullptr.
    MenuItem* Find(const std::string& name);

    // Raised when the user chooses the item.
    std::function<void()> Action;
    virtual void Event_Action();

    QAction* action() const { return action_.get(); }
    // The item's menu (created on first use), for items that hold others.
    QMenu* menu();

private:
    std::string name_;
    std::string text_;
    std::string shortcut_;
    std::unique_ptr<QAction> action_;
    std::unique_ptr<QMenu> menu_;
    std::vector<std::unique_ptr<MenuItem>> children_;
};

// The framework's quit item: choosing it quits the application with exit code 0.
class QuitMenuItem : public MenuItem {
public:
    using MenuItem::MenuItem;
    void Event_Action() override;
};

// The menu bar: its items are the menus. The standard edit items are recognised by
// name (EditUndo, EditCut, EditCopy, EditPaste, EditClear, EditSelectAll): they act on
// the text field with the keyboard focus and are enabled by the platform to match it.
class MenuBar {
public:
    MenuBar();
    virtual ~MenuBar();
    MenuBar(const MenuBar&) = delete;
    MenuBar& operator=(const MenuBar&) = delete;

    MenuItem& Append(std::unique_ptr<MenuItem> menu);
    int Count() const { return static_cast<int>(menus_.size()); }
    MenuItem& Item(int index) const { return *menus_.at(index); }
    MenuItem* Find(const std::string& name);

    // Brings the enabled state of the standard edit items up to date with the focused
    // text field (done by the platform when a menu opens and when the focus moves).
    void UpdateEditItems();

    // Builds a Qt menu bar showing these menus (a window holds one per bar).
    std::unique_ptr<QMenuBar> CreateWidget();

private:
    std::unique_ptr<QObject> context_;  // ends the bar's connections with it
    std::vector<std::unique_ptr<MenuItem>> menus_;
};

// The key sequence a shortcut text stands for: "Cmd+Q" becomes Ctrl+Q, which Qt
// shows and matches as Command+Q on macOS. Empty text gives an empty sequence.
QKeySequence ShortcutSequence(const std::string& shortcut);

}  // namespace platform
