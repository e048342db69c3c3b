/*
 * Builds the program's main window and routes its events. The constructor sets the frame, creates
 * the controls of the three tabs and then shows the window; handlers attached to the controls
 * forward to member functions. Choosing the Patches or the Create tab loads that tab's data
 * afresh. Patch creation runs on patch_thread, whose Finished handler brings the form back. Other
 * code reaches the window through Instance, which reuses a listed window or creates one that
 * ReleaseInstance destroys.
 */
#include "app/MainWindow.h"

#include "app/MenuBar1.h"
#include "app/ScrollText.h"
#include "platform/ui/Application.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Decorations.h"
#include "platform/ui/EditField.h"
#include "platform/ui/Listbox.h"
#include "platform/ui/Panels.h"
#include "platform/ui/PopupMenu.h"
#include "platform/ui/StaticText.h"
#include "platform/ui/Thread.h"
#include "splitter/SmartSplitter.h"

namespace quarvelt {

namespace {

// Owns the window that Instance creates; a main window made elsewhere is found through the window
// list and is not owned here.
std::unique_ptr<main> implicitInstance;

}  // namespace

main::main() {
    Layout();
    CreateControls();
    // Shown last, because opening needs the controls: Event_Open embeds the info panel into
    // TabPanel1, and the splitter looks for its neighbours then.
    Show();
}

// A patch creation still running is let finish first, while every control that its
// end-of-run steps use still exists.
main::~main() {
    patch_thread->Wait();
}

main& main::Instance() {
    for (platform::Window* window : platform::Window::All()) {
        if (auto* existing = dynamic_cast<main*>(window))
            return *existing;
    }
    // The new window is complete before the assignment destroys one still held here, so references
    // to that older window end at this point.
    implicitInstance = std::make_unique<main>();
    return *implicitInstance;
}

// Ends references obtained from Instance if it created the window, and waits in the destructor for
// a patch creation still running. With nothing held it does nothing.
void main::ReleaseInstance() {
    implicitInstance.reset();
}

void main::Layout() {
    SetMenuBar(&MenuBar1::Instance());
    SetTitle("The Quarvelt");
    SetFrame(0);
    // The size goes first: a window that is not resizeable keeps the size it has.
    SetSize(400, 300);
    SetMinSize(64, 64);
    SetMaxSize(32000, 32000);
    SetResizeable(false);
}

// Creates a control on `page` of the tab panel at window coordinates, in the font
// "System" at size 10.
template <class Kind>
Kind* main::place(const char* name, Page page, int left, int top, int width, int height) {
    auto* control = new Kind(*this, name);
    // TabPanel1 must exist by now, so CreateControls builds it before its first call of place.
    control->SetParent(TabPanel1, page);
    control->SetBounds(left, top, width, height);
    control->SetTextFont("System");
    // A default that callers may replace afterwards, as patch_list and patch_create do.
    control->SetTextSize(10);
    return control;
}

// Creation order matters: the splitter, once it exists, looks at the controls around it
// when the window opens.
void main::CreateControls() {
    TabPanel1 = new platform::TabPanel(*this, "TabPanel1");
    TabPanel1->SetBounds(0, 0, 400, 300);
    // The order of the tabs must agree with the Page values, since place and TabPanel1_Change
    // address the pages by them.
    TabPanel1->AppendTab("Info");
    TabPanel1->AppendTab("Patches");
    TabPanel1->AppendTab("Create");
    TabPanel1->SetValue(InfoPage);
    // Attached after the start page is set, so that choosing it cannot call the handler while the
    // other controls are still missing.
    TabPanel1->Change = [this] { TabPanel1_Change(); };

    map_mod_edit = place<platform::EditField>("map_mod_edit", CreatePage, 102, 39, 206, 18);

    map_mod_push = place<platform::PushButton>("map_mod_push", CreatePage, 320, 39, 60, 18);
    map_mod_push->SetCaption("Select");
    map_mod_push->Action = [this] { map_mod_push_Action(); };

    StaticText1 = place<platform::StaticText>("StaticText1", CreatePage, 20, 40, 70, 17);
    StaticText1->SetText("Modded Map:");

    StaticText2 = place<platform::StaticText>("StaticText2", CreatePage, 20, 70, 70, 17);
    StaticText2->SetText("Original Map:");

    map_orig_edit = place<platform::EditField>("map_orig_edit", CreatePage, 102, 69, 206, 18);

    map_orig_push = place<platform::PushButton>("map_orig_push", CreatePage, 320, 69, 60, 18);
    map_orig_push->SetCaption("Select");
    map_orig_push->Action = [this] { map_orig_push_Action(); };

    library_popup = place<platform::PopupMenu>("library_popup", PatchesPage, 138, 37, 140, 18);
    library_popup->Change = [this] { library_popup_Change(); };

    StaticText3 = place<platform::StaticText>("StaticText3", PatchesPage, 51, 38, 75, 17);
    StaticText3->SetText("Select Library:");

    patch_list = place<platform::Listbox>("patch_list", PatchesPage, 20, 67, 288, 150);
    patch_list->SetTextSize(0);
    patch_list->SetColumnCount(2);
    patch_list->SetColumnWidths(", 100");
    patch_list->SetHasHeading(false);
    patch_list->SetScrollBarVertical(true);
    patch_list->SetScrollBarHorizontal(false);
    patch_list->CellClick = [this](int row, int column, int x, int y) {
        return patch_list_CellClick(row, column, x, y);
    };
    patch_list->KeyDown = [this](const std::string& key) { return patch_list_KeyDown(key); };
    patch_list->Change = [this] { patch_list_Change(); };

    add_push = place<platform::PushButton>("add_push", PatchesPage, 320, 97, 60, 18);
    add_push->SetCaption("Add");
    add_push->Action = [this] { add_push_Action(); };

    remove_push = place<platform::PushButton>("remove_push", PatchesPage, 320, 127, 60, 18);
    remove_push->SetCaption("Remove");
    remove_push->Action = [this] { remove_push_Action(); };

    install_push = place<platform::PushButton>("install_push", PatchesPage, 320, 157, 60, 18);
    install_push->SetCaption("Install");
    // Nothing is selected yet. install_push_Action also returns by itself when selectedPatch gives
    // a negative row.
    install_push->SetEnabled(false);
    install_push->Action = [this] { install_push_Action(); };

    new_lib_push = place<platform::PushButton>("new_lib_push", PatchesPage, 290, 37, 60, 18);
    new_lib_push->SetCaption("New");
    new_lib_push->Action = [this] { new_lib_push_Action(); };

    // Stays empty until patch_init adds its rows. Their order carries meaning: patch_create_Action
    // stores the row number as Patch::replace_enum, 0 for "Patch" and 1 for "Replace".
    patch_type_popup = place<platform::PopupMenu>("patch_type_popup", CreatePage, 265, 99, 120, 18);

    StaticText4 = place<platform::StaticText>("StaticText4", CreatePage, 193, 99, 60, 17);
    StaticText4->SetText("Patch Type:");

    extra_popup = place<platform::PopupMenu>("extra_popup", CreatePage, 65, 128, 100, 18);
    // Must be attached before patch_init selects row 0, because the first extra panel opens
    // through this handler.
    extra_popup->Change = [this] { extra_popup_Change(); };

    StaticText7 = place<platform::StaticText>("StaticText7", CreatePage, 20, 128, 33, 17);
    StaticText7->SetText("Extra:");

    // The extra panels are embedded at 8, 20 and measure 340 by 79, so they reach 348 and 99,
    // inside this box of 360 by 108. extra_load replaces the caption.
    extra_group = place<platform::GroupBox>("extra_group", CreatePage, 20, 157, 360, 108);
    extra_group->SetCaption("Untitled");

    Separator1 = place<platform::Separator>("Separator1", CreatePage, 20, 119, 360, 7);

    patch_create = place<platform::PushButton>("patch_create", CreatePage, 155, 270, 80, 20);
    patch_create->SetTextSize(0);
    patch_create->SetCaption("Create");
    patch_create->Action = [this] { patch_create_Action(); };

    secure_check = place<platform::CheckBox>("secure_check", PatchesPage, 320, 260, 60, 20);
    secure_check->SetCaption("Secure");

    // Every limit, offset and switch of the splitter keeps its design value 0 or False:
    // when the window opens it attaches patch_list and patch_descript by itself.
    smart_splitter = place<splitter::SmartSplitter>("smart_splitter", PatchesPage, 20, 218, 288, 9);
    smart_splitter->SetAcceptFocus(false);
    smart_splitter->SetEraseBackground(true);

    // The list ends at 67 + 150 = 217, the splitter covers 218 to 227 and this field starts at
    // 229. All three share left edge 20 and width 288, which leaves the splitter directly between
    // the two.
    patch_descript = place<platform::EditField>("patch_descript", PatchesPage, 20, 229, 288, 53);
    patch_descript->SetMultiLine(true);
    patch_descript->SetReadOnly(true);
    patch_descript->SetScrollBarVertical(true);
    patch_descript->SetScrollBarHorizontal(false);

    patch_thread = new platform::Thread(*this, "patch_thread");
    patch_thread->Priority = 5;
    patch_thread->StackSize = 0;
    // patch_thread_Run works on the worker thread and leaves the controls alone; resetting the
    // form is left to endPatchRun through Finished.
    patch_thread->RunEvent = [this] { patch_thread_Run(); };
    patch_thread->Finished = [this] { endPatchRun(); };

    folder_lib_push = place<platform::PushButton>("folder_lib_push", PatchesPage, 319, 67, 60, 18);
    folder_lib_push->SetCaption("Folder");
    folder_lib_push->Action = [this] { folder_lib_push_Action(); };

    ProgressWheel1 = place<platform::ProgressWheel>("ProgressWheel1", CreatePage, 364, 274, 16, 16);
    // Shown by patch_create_Action for the length of a run, and hidden again by endPatchRun or
    // when the thread fails to start.
    ProgressWheel1->SetVisible(false);
}

void main::TabPanel1_Change() {
    switch (TabPanel1->Value()) {
        case PatchesPage:
            load_libraries();
            break;
        case CreatePage:
            // Returning to this tab empties the map fields and rebuilds the pop-ups. During a
            // creation patch_init returns at once, so the files handed to the worker stay set.
            patch_init();
            break;
        default:
            break;
    }
}

// Searches the menu bar that Layout set, anew at each call, so the names passed by the accessors
// below must match the names of the items in MenuBar1.
platform::MenuItem* main::menuItem(const char* name) const {
    return MenuBar()->Find(name);
}

platform::MenuItem* main::EditMenu() const {
    return menuItem("EditMenu");
}
platform::MenuItem* main::EditSelectAll() const {
    return menuItem("EditSelectAll");
}
platform::MenuItem* main::UntitledMenu0() const {
    return menuItem("UntitledMenu0");
}
platform::MenuItem* main::EditClear() const {
    return menuItem("EditClear");
}
platform::MenuItem* main::EditPaste() const {
    return menuItem("EditPaste");
}
platform::MenuItem* main::EditCopy() const {
    return menuItem("EditCopy");
}
platform::MenuItem* main::EditCut() const {
    return menuItem("EditCut");
}
platform::MenuItem* main::UntitledMenu1() const {
    return menuItem("UntitledMenu1");
}
platform::MenuItem* main::EditUndo() const {
    return menuItem("EditUndo");
}
platform::MenuItem* main::FileMenu() const {
    return menuItem("FileMenu");
}
platform::MenuItem* main::FileQuit() const {
    return menuItem("FileQuit");
}

void main::Event_Open() {
    infoPanel_ = std::make_unique<scroll_text>();
    // The panel spans 20 to 380 of the window's 400 width, and 39 + 261 = 300 takes it down to the
    // bottom edge.
    infoPanel_->EmbedWithinPanel(*TabPanel1, InfoPage, 20, 39, 360, 261);
}

// Closing this window asks the whole application to quit, even if other windows are open.
void main::Event_Close() {
    platform::Application::Instance()->Quit(0);
}

}  // namespace quarvelt
