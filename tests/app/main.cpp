#include <gtest/gtest.h>
#include <QApplication>

#include "app/Pictures.h"
#include "platform/dialogs/ScriptedDialogService.h"
#include "platform/files/FolderItem.h"
#include "tests/support/TempFolder.h"

// The application's tests run the real windows on Qt's offscreen platform, answer every
// dialog from a script, and keep the program's folder in a temporary folder.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication runtime(argc, argv);
    quarvelt::RegisterPictureResources();
    platform::ScriptedDialogService dialogs;
    testing_support::TempFolder applicationFolder;
    platform::SetApplicationFolder(applicationFolder.item());
    testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
    platform::SetApplicationFolder(std::nullopt);
    return status;
}
