/*
 * Carries the program from the Data folder lock through start-up and the event loop to the release
 * of the module-level objects. The lock is a local of Run, so it exists until the clean-up has
 * finished. Main_ creates the file types, the application and the main window in that order and
 * turns an exception from them into status 1, so Run's clean-up also follows a failed start.
 */
#include "app/Startup.h"

#include <exception>
#include <memory>

#include "app/App.h"
#include "app/DataFolderLock.h"
#include "app/MainWindow.h"
#include "app/MenuBar1.h"
#include "app/Pictures.h"
#include "engine/DataFolder.h"
#include "engine/FileTypes1.h"
#include "engine/Patch.h"
#include "engine/Status.h"
#include "platform/dialogs/MessageDialog.h"

namespace quarvelt {

namespace {

std::unique_ptr<App> application;

// The module-level objects, in the order they go at exit.
void releaseModuleObjects() {
    ReleasePictures();
    main::ReleaseInstance();
    MenuBar1::Release();
    FileTypes1::Release();
    Patch::release_creation_state();
}

void showAlreadyRunning() {
    platform::MessageDialog alert;
    alert.Icon = 1;
    alert.Message = "Quarvelt is already running.";
    alert.Explanation = "Only one copy of the program can use its Data folder at a time.";
    alert.ShowModal();
}

void showLockUnusable(const DataFolderLock& lock) {
    Patch::errorbox(WithReason(
        "Could not lock the Data folder: " + DataFolderLockFile().AbsolutePath(), lock.error()));
}

}  // namespace

int Run() {
    const DataFolderLock lock;
    switch (lock.state()) {
        case DataFolderLock::State::Held:
            break;
        case DataFolderLock::State::HeldByAnotherCopy:
            showAlreadyRunning();
            return 0;
        case DataFolderLock::State::Unusable:
            showLockUnusable(lock);
            return 0;
    }
    const int status = Main_();
    releaseModuleObjects();
    // If start-up failed before NewAppInstance_ finished, the pointer is still null and the reset
    // does nothing.
    application.reset();
    return status;
}

int Main_() {
    try {
        InitFileTypes_();
        NewAppInstance_();
        ApplicationAddMenuHandlers_();
        MakeDefaultView_();
        // The pointer is set by now, since NewAppInstance_ either assigns it or throws past this
        // line.
        return application->Run();
    } catch (...) {
        platform::Application::ReportUnhandled(std::current_exception());
        return 1;
    }
}

void InitFileTypes_() {
    FileTypes1::Initialize_();
}

void NewAppInstance_() {
    application = std::make_unique<App>();
    application->SetMenuBar(&MenuBar1::Instance());
}

void ApplicationAddMenuHandlers_() {}

void MakeDefaultView_() {
    main::Instance();
}

}  // namespace quarvelt
