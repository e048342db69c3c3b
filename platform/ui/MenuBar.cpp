#include "platform/ui/MenuBar.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>

#include "platform/ui/Application.h"

namespace platform {

QKeySequence ShortcutSequence(const std::string& shortcut) {
    QString text = QString::fromStdString(shortcut);
    text.replace("Cmd+", "Ctrl+", Qt::CaseInsensitive);
    text.replace("Option+", "Alt+", Qt::CaseInsensitive);
    return QKeySequence(text, QKeySequence::PortableText);
}

namespace {

enum class EditCommand { None, Undo, Cut, Copy, Paste, Clear, SelectAll };

EditCommand editCommandNamed(const std::string& name) {
    if (name == "EditUndo")
        return EditCommand::Undo;
    if (name == "EditCut")
        return EditCommand::Cut;
    if (name == "EditCopy")
        return EditCommand::Copy;
    if (name == "EditPaste")
        return EditCommand::Paste;
    if (name == "EditClear")
        return EditCommand::Clear;
    if (name == "EditSelectAll")
        return EditCommand::SelectAll;
    return EditCommand::None;
}

// The focused text field, seen the same way whether single- or multi-line.
struct FocusedText {
    QLineEdit* line = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QPlainTextEdit* area = qobject_cast<QPlainTextEdit*>(QApplication::focusWidget());

    bool exists() const { return line || area; }
    bool readOnly() const { return line ? line->isReadOnly() : area->isReadOnly(); }
    bool hasSelection() const {
        return line ? line->hasSelectedText() : area->textCursor().hasSelection();
    }
    bool canUndo() const {
        return line ? line->isUndoAvailable() : area->document()->isUndoAvailable();
    }
    bool empty() const { return line ? line->text().isEmpty() : area->document()->isEmpty(); }

    bool allows(EditCommand command) const {
        if (!exists())
            return false;
        const bool editable = !readOnly();
        switch (command) {
            case EditCommand::Undo:
                return editable && canUndo();
            case EditCommand::Cut:
            case EditCommand::Clear:
                return editable && hasSelection();
            case EditCommand::Copy:
                return hasSelection();
            case EditCommand::Paste:
                return editable && !QApplication::clipboard()->text().isEmpty();
            case EditCommand::SelectAll:
                return !empty();
            case EditCommand::None:
                break;
        }
        return false;
    }

    void perform(EditCommand command) const {
        if (!allows(command))
            return;
        switch (command) {
            case EditCommand::Undo:
                line ? line->undo() : area->undo();
                break;
            case EditCommand::Cut:
                line ? line->cut() : area->cut();
                break;
            case EditCommand::Copy:
                line ? line->copy() : area->copy();
                break;
            case EditCommand::Paste:
                line ? line->paste() : area->paste();
                break;
            case EditCommand::Clear:
                line ? line->del() : area->textCursor().removeSelectedText();
                break;
            case EditCommand::SelectAll:
                line ? line->selectAll() : area->selectAll();
                break;
            case EditCommand::None:
                break;
        }
    }
};

}  // namespace

MenuItem::MenuItem(std::string name, std::string text, std::string shortcut)
    : name_(std::move(name)), shortcut_(std::move(shortcut)), action_(std::make_unique<QAction>()) {
    SetText(text);
    action_->setShortcut(ShortcutSequence(shortcut_));
    QObject::connect(action_.get(), &QAction::triggered,
                     [this] { RaiseGuarded([&] { Event_Action(); }); });
}

MenuItem::~MenuItem() = default;

void MenuItem::SetText(const std::string& text) {
    text_ = text;
    action_->setSeparator(IsSeparator());
    action_->setText(IsSeparator() ? QString() : QString::fromStdString(text));
    if (menu_)
        menu_->setTitle(action_->text());
}

bool MenuItem::Enabled() const {
    return action_->isEnabled();
}

void MenuItem::SetEnabled(bool enabled) {
    action_->setEnabled(enabled);
}

QMenu* MenuItem::menu() {
    if (!menu_) {
        menu_ = std::make_unique<QMenu>(action_->text());
        action_->setMenu(menu_.get());
    }
    return menu_.get();
}

MenuItem& MenuItem::Append(std::unique_ptr<MenuItem> item) {
    menu()->addAction(item->action());
    children_.push_back(std::move(item));
    return *children_.back();
}

MenuItem* MenuItem::Find(const std::string& name) {
    if (name_ == name)
        return this;
    for (auto& child : children_) {
        if (MenuItem* found = child->Find(name))
            return found;
    }
    return nullptr;
}

void MenuItem::Event_Action() {
    if (Action)
        Action();
    else
        FocusedText().perform(editCommandNamed(name_));
}

void QuitMenuItem::Event_Action() {
    if (Application* app = Application::Instance())
        app->Quit(0);
}

MenuBar::MenuBar() : context_(std::make_unique<QObject>()) {
    QObject::connect(qApp, &QApplication::focusChanged, context_.get(),
                     [this] { UpdateEditItems(); });
}

// The connections end first: a menu that holds the focus gives it up as it is destroyed,
// and the update would then walk menus already half destroyed.
MenuBar::~MenuBar() {
    context_.reset();
}

MenuItem& MenuBar::Append(std::unique_ptr<MenuItem> menu) {
    MenuItem& added = *menu;
    QObject::connect(added.menu(), &QMenu::aboutToShow, context_.get(),
                     [this] { UpdateEditItems(); });
    menus_.push_back(std::move(menu));
    UpdateEditItems();
    return added;
}

MenuItem* MenuBar::Find(const std::string& name) {
    for (auto& menu : menus_) {
        if (MenuItem* found = menu->Find(name))
            return found;
    }
    return nullptr;
}

void MenuBar::UpdateEditItems() {
    const FocusedText focused;
    for (const char* name :
         {"EditUndo", "EditCut", "EditCopy", "EditPaste", "EditClear", "EditSelectAll"}) {
        MenuItem* item = Find(name);
        if (item && item->AutoEnable && !item->Action)
            item->SetEnabled(focused.allows(editCommandNamed(name)));
    }
}

std::unique_ptr<QMenuBar> MenuBar::CreateWidget() {
    auto bar = std::make_unique<QMenuBar>();
    for (auto& menu : menus_)
        bar->addAction(menu->action());
    return bar;
}

}  // namespace platform
