#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Library.h"
#include "platform/files/FolderItem.h"
#include "platform/ui/Window.h"

namespace platform {
class CheckBox;
class ContainerControl;
class MenuItem;
class EditField;
class GroupBox;
class Listbox;
class PopupMenu;
class ProgressWheel;
class PushButton;
class RectControl;
class Separator;
class StaticText;
class TabPanel;
class Thread;
}  // namespace platform

namespace splitter {
class SmartSplitter;
}  // namespace splitter

namespace quarvelt {

class description_control;
class extra_control;
class scroll_text;

// The program's one window: the tabs "Info", "Patches" and "Create" with every control
// of their pages, and the worker thread that creates patches.
class main : public platform::Window {
public:
    enum Page { InfoPage = 0, PatchesPage = 1, CreatePage = 2 };

    // Builds the window and opens it, on the "Info" tab.
    main();
    ~main() override;

    // The window's implicit instance: the existing main window, or a new one.
    static main& Instance();
    // Closes and destroys the implicit instance, as at exit.
    static void ReleaseInstance();

    // Shared by the handlers of the tabs.
    std::optional<platform::FolderItem> map_mod_f;
    std::optional<platform::FolderItem> map_orig_f;
    std::optional<platform::FolderItem> extra_mod_f;
    std::optional<platform::FolderItem> extra_orig_f;
    std::int32_t old_extra_pop = -1;  // the "Extra:" row whose panel is open; -1 none
    std::shared_ptr<extra_control> controller_patch;
    std::shared_ptr<description_control> controller_description;
    std::optional<platform::FolderItem> patch_f;
    std::vector<Library> libraries;

    // Controls, in creation order; each is registered under its own name.
    platform::TabPanel* TabPanel1 = nullptr;
    platform::EditField* map_mod_edit = nullptr;
    platform::PushButton* map_mod_push = nullptr;
    platform::StaticText* StaticText1 = nullptr;
    platform::StaticText* StaticText2 = nullptr;
    platform::EditField* map_orig_edit = nullptr;
    platform::PushButton* map_orig_push = nullptr;
    platform::PopupMenu* library_popup = nullptr;
    platform::StaticText* StaticText3 = nullptr;
    platform::Listbox* patch_list = nullptr;
    platform::PushButton* add_push = nullptr;
    platform::PushButton* remove_push = nullptr;
    platform::PushButton* install_push = nullptr;
    platform::PushButton* new_lib_push = nullptr;
    platform::PopupMenu* patch_type_popup = nullptr;
    platform::StaticText* StaticText4 = nullptr;
    platform::PopupMenu* extra_popup = nullptr;
    platform::StaticText* StaticText7 = nullptr;
    platform::GroupBox* extra_group = nullptr;
    platform::Separator* Separator1 = nullptr;
    platform::PushButton* patch_create = nullptr;
    platform::CheckBox* secure_check = nullptr;
    splitter::SmartSplitter* smart_splitter = nullptr;
    platform::EditField* patch_descript = nullptr;
    platform::Thread* patch_thread = nullptr;
    platform::PushButton* folder_lib_push = nullptr;
    platform::ProgressWheel* ProgressWheel1 = nullptr;

    // Runs what choosing a tab asks for: the libraries are read again on "Patches", the
    // creation form is reset on "Create".
    virtual void TabPanel1_Change();

    // The handlers of the tabs' controls.
    virtual void map_mod_push_Action();
    virtual void map_orig_push_Action();
    virtual void library_popup_Change();
    virtual bool patch_list_CellClick(int row, int column, int x, int y);
    virtual bool patch_list_KeyDown(const std::string& key);
    virtual void patch_list_Change();
    virtual void add_push_Action();
    virtual void remove_push_Action();
    virtual void install_push_Action();
    virtual void new_lib_push_Action();
    virtual void extra_popup_Change();
    virtual void patch_create_Action();
    virtual void patch_thread_Run();
    virtual void folder_lib_push_Action();

    // Virtual so that a test can watch which tab change runs them.
    virtual void load_libraries();
    virtual void patch_init();
    void update_patch_list(int index);
    // The panel of an "Extra:" row: extra_load opens it, extra_end stores it into the
    // patch-creation state and closes it when `closePanel`. Row -1, none, does nothing.
    void extra_load(std::int32_t row);
    void extra_end(std::int32_t row, bool closePanel);

    // The items of the menu bar that the window shares with the application.
    platform::MenuItem* EditMenu() const;
    platform::MenuItem* EditSelectAll() const;
    platform::MenuItem* UntitledMenu0() const;
    platform::MenuItem* EditClear() const;
    platform::MenuItem* EditPaste() const;
    platform::MenuItem* EditCopy() const;
    platform::MenuItem* EditCut() const;
    platform::MenuItem* UntitledMenu1() const;
    platform::MenuItem* EditUndo() const;
    platform::MenuItem* FileMenu() const;
    platform::MenuItem* FileQuit() const;

    void Event_Open() override;
    void Event_Close() override;

private:
    // The index in `libraries` of the selected library, or -1 when none is selected.
    int selectedLibrary() const;
    // The selected row of `patch_list`, an index into the selected library's patches, or
    // -1 when no library or no row of it is selected.
    int selectedPatch() const;
    platform::MenuItem* menuItem(const char* name) const;
    void Layout();
    void CreateControls();
    template <class Kind>
    Kind* place(const char* name, Page page, int left, int top, int width, int height);

    std::unique_ptr<scroll_text> infoPanel_;

    // The "Create" tab's run: from the start of a creation until its end-of-run steps
    // are done, nothing may change what the worker reads.
    bool patchRunning_ = false;
    void endPatchRun();
    void setCreateFormEnabled(bool enabled);
    platform::ContainerControl* openExtraPanel() const;
};

}  // namespace quarvelt
