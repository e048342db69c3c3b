/*
 * Checks how message boxes and file dialogs are answered without a user. With no service installed
 * they come back as cancelled; a ScriptedDialogService takes over for as long as it lives, answers
 * from its queues and records what was shown. The free functions and MessageDialog reach the
 * current service by themselves, so a test only has to construct one before it makes the calls.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/dialogs/MessageDialog.h"
#include "platform/dialogs/ScriptedDialogService.h"

using platform::DialogChoice;
using platform::FolderItem;
using platform::MessageDialog;
using platform::ScriptedDialogService;

namespace {

// Has all three buttons in use, so that an answer of Action, Alternate or Cancel can each be told
// apart.
MessageDialog Warning() {
    MessageDialog dialog;
    dialog.Icon = 1;
    dialog.Message = "Warning";
    dialog.Explanation = "Other patches change this map";
    dialog.ActionButton.Caption = "Uninstall";
    dialog.AlternateButton = {"Overwrite", true};
    dialog.CancelButton.Visible = true;
    return dialog;
}

TEST(DialogServiceTest, WithoutAServiceDialogsAnswerAsCancelled) {
    MessageDialog error;
    error.ActionButton.Caption = "Ok";
    // CancelButton is not made visible here, so the answer falls to the action button; the next
    // dialog shows it and gets Cancel.
    EXPECT_EQ(error.ShowModalChoice(), DialogChoice::Action);
    MessageDialog warning = Warning();
    // ShowModal returns a reference to one of the dialog's own buttons, so the tests compare
    // addresses and not captions.
    EXPECT_EQ(&warning.ShowModal(), &warning.CancelButton);
    platform::MsgBox("nobody sees this");
    EXPECT_FALSE(platform::GetOpenFolderItem("Quarvelt Package (*.qv)"));
    EXPECT_FALSE(platform::GetSaveFolderItem("Quarvelt Package (*.qv)", "myPatch.qv"));
    EXPECT_FALSE(platform::SelectFolder("Maps Folder", "Select the maps folder", "Select"));
}

TEST(DialogServiceTest, ScriptedServiceRecordsEveryDialogAndAnswersFromItsQueues) {
    ScriptedDialogService dialogs;
    FolderItem chosen("/maps");
    // One choice and one file are queued, but two alerts and two file dialogs follow: the second
    // of each shows what an empty queue answers.
    dialogs.QueueChoice(DialogChoice::Alternate);
    dialogs.QueueFile(chosen);

    MessageDialog warning = Warning();
    EXPECT_EQ(&warning.ShowModal(), &warning.AlternateButton);
    // The choice queue is used up, so the alert gets Action, although its cancel button is
    // visible.
    EXPECT_EQ(&warning.ShowModal(), &warning.ActionButton);
    platform::MsgBox("Patch installed successfully");
    EXPECT_EQ(platform::SelectFolder("Maps Folder", "Select the maps folder", "Select"), chosen);
    // SelectFolder above took the queued file, since folder and save dialogs draw on the same
    // queue; this one finds it empty and counts as cancelled.
    EXPECT_FALSE(platform::GetSaveFolderItem("Quarvelt Package (*.qv)", "myPatch.qv"));

    // Records stand in call order: 0 and 1 are the alerts, 2 the message box, 3 the folder dialog,
    // 4 the save dialog.
    auto shown = dialogs.shown();
    ASSERT_EQ(shown.size(), 5u);
    EXPECT_EQ(shown[0].kind, ScriptedDialogService::Kind::Alert);
    EXPECT_EQ(shown[0].answer, DialogChoice::Alternate);
    EXPECT_EQ(shown[1].answer, DialogChoice::Action);
    EXPECT_EQ(shown[0].alert.Icon, 1);
    EXPECT_EQ(shown[0].alert.Message, "Warning");
    EXPECT_EQ(shown[0].alert.ActionButton.Caption, "Uninstall");
    EXPECT_EQ(shown[0].alert.AlternateButton.Caption, "Overwrite");
    EXPECT_TRUE(shown[0].alert.CancelButton.Visible);
    EXPECT_EQ(shown[3].kind, ScriptedDialogService::Kind::SelectFolder);
    EXPECT_EQ(shown[3].text, "Maps Folder");
    EXPECT_EQ(shown[3].prompt, "Select the maps folder");
    EXPECT_EQ(shown[3].actionCaption, "Select");
    EXPECT_EQ(shown[4].kind, ScriptedDialogService::Kind::SaveFile);
    EXPECT_EQ(shown[4].text, "Quarvelt Package (*.qv)");
    EXPECT_EQ(shown[4].defaultName, "myPatch.qv");
    // An alert adds its explanation, not its message, and a message box adds its text. The two
    // file dialogs add nothing, so five records give three texts.
    EXPECT_EQ(dialogs.texts(), (std::vector<std::string>{"Other patches change this map",
                                                         "Other patches change this map",
                                                         "Patch installed successfully"}));
    dialogs.clear();
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST(DialogServiceTest, ScriptedServicesNestAndRestoreThePreviousOne) {
    ScriptedDialogService outer;
    {
        ScriptedDialogService inner;
        EXPECT_EQ(&platform::Dialogs(), &inner);
        platform::MsgBox("inner");
    }
    // The end of the inner service's scope must bring back the outer one, not leave the program
    // without a service or with a dangling one.
    EXPECT_EQ(&platform::Dialogs(), &outer);
    platform::MsgBox("outer");
    EXPECT_EQ(outer.texts(), std::vector<std::string>{"outer"});
}

TEST(DialogServiceTest, ScriptedServiceTakesCallsFromOtherThreads) {
    ScriptedDialogService dialogs;
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t) {
        workers.emplace_back([] {
            for (int i = 0; i < 500; ++i) {
                platform::MsgBox("from a worker");
            }
        });
    }
    // All workers must be joined before the count is read, and before the service they call goes
    // out of scope.
    for (auto& worker : workers) {
        worker.join();
    }
    // 4 threads times 500 calls; a record lost to a race would make the sum smaller.
    EXPECT_EQ(dialogs.texts().size(), 2000u);
}

}  // namespace
