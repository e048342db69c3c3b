/*
 * Sets up Qt, the pictures and the dialog service before the run, because Run may show an alert
 * before its start-up begins.
 */
#include <QApplication>

#include "app/App.h"
#include "app/Pictures.h"
#include "app/Startup.h"
#include "platform/ui/QtDialogService.h"

int main(int argc, char** argv) {
    QApplication runtime(argc, argv);
    quarvelt::RegisterPictureResources();
    platform::QtDialogService dialogs(quarvelt::DisplayName);
    platform::InstallDialogService(&dialogs);
    const int status = quarvelt::Run();
    platform::InstallDialogService(nullptr);
    return status;
}
