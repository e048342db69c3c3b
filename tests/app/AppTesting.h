#pragma once

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <QtGlobal>

#include "app/MainWindow.h"
#include "app/Pictures.h"
#include "app/ScrollText.h"

// Takes the program's pictures out of its resources, with empty caches, while it lives.
// It leaves the caches as they are when it puts the pictures back.
class PicturesMissing {
public:
    PicturesMissing() {
        quarvelt::ReleasePictures();
        Q_CLEANUP_RESOURCE(pictures);
    }
    ~PicturesMissing() { quarvelt::RegisterPictureResources(); }
    PicturesMissing(const PicturesMissing&) = delete;
    PicturesMissing& operator=(const PicturesMissing&) = delete;
};

// The main window, noting every handler and tab action that runs, in order.
class RecordingMain : public quarvelt::main {
public:
    std::vector<std::string> calls;

    void TabPanel1_Change() override {
        note("TabPanel1_Change");
        main::TabPanel1_Change();
    }
    void map_mod_push_Action() override { note("map_mod_push_Action"); }
    void map_orig_push_Action() override { note("map_orig_push_Action"); }
    void library_popup_Change() override { note("library_popup_Change"); }
    bool patch_list_CellClick(int, int, int, int) override {
        note("patch_list_CellClick");
        return false;
    }
    bool patch_list_KeyDown(const std::string&) override {
        note("patch_list_KeyDown");
        return false;
    }
    void patch_list_Change() override { note("patch_list_Change"); }
    void add_push_Action() override { note("add_push_Action"); }
    void remove_push_Action() override { note("remove_push_Action"); }
    void install_push_Action() override { note("install_push_Action"); }
    void new_lib_push_Action() override { note("new_lib_push_Action"); }
    void extra_popup_Change() override { note("extra_popup_Change"); }
    void patch_create_Action() override { note("patch_create_Action"); }
    void patch_thread_Run() override { note("patch_thread_Run"); }
    void folder_lib_push_Action() override { note("folder_lib_push_Action"); }
    void load_libraries() override { note("load_libraries"); }
    void patch_init() override { note("patch_init"); }

    // The calls noted since the last take.
    std::vector<std::string> take() { return std::exchange(calls, {}); }

    // The Info panel embedded in the window.
    quarvelt::scroll_text& infoPanel() const {
        for (int i = 0; i < ControlCount(); ++i) {
            if (auto* panel = dynamic_cast<quarvelt::scroll_text*>(Control(i)))
                return *panel;
        }
        throw std::logic_error("the Info panel is not embedded");
    }

private:
    void note(const char* name) { calls.emplace_back(name); }
};
