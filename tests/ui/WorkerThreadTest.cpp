/*
 * Checks worker threads together with the dialogs they raise: an alert shown from a worker must
 * appear on the user-interface thread while the worker blocks for the answer. The test thread
 * plays the user-interface thread and handles events inside Wait or a modal call, which is when
 * the answerer's timer gets to press a button. The remaining tests follow a run to its Finished
 * event, with and without an exception on the way.
 */
#include <atomic>
#include <stdexcept>
#include <thread>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include "platform/dialogs/MessageDialog.h"
#include "platform/ui/Application.h"
#include "platform/ui/QtDialogService.h"
#include "platform/ui/Thread.h"
#include "platform/ui/Window.h"

using namespace platform;

namespace {

// Answers the next message box that the user-interface thread shows by pressing the
// button with `caption`, and notes what it saw.
struct DialogAnswerer {
    QString caption;
    QString text;
    bool onUIThread = false;
    bool workerWasWaiting = false;
    // Points at a flag owned by the test, which must outlive the answerer; null means that there
    // is no worker to look at.
    const std::atomic<bool>* workerDone = nullptr;
    QTimer timer;

    explicit DialogAnswerer(QString press) : caption(std::move(press))
    {
        // Polling is needed because the box doesn't exist yet when the answerer is built; each
        // tick returns at once until a message box is the active modal widget.
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            // No further ticks are wanted: the click below closes the box, and this object has
            // then done its work.
            timer.stop();
            text = box->text() + "|" + box->informativeText();
            // Tests both the thread that owns the box and the thread that runs this slot.
            onUIThread = box->thread() == qApp->thread() && QThread::currentThread() == qApp->thread();
            workerWasWaiting = workerDone && !*workerDone;
            for (QAbstractButton* button : box->buttons()) {
                if (button->text() == caption)
                    button->click();
            }
        });
        timer.start();
    }
};

struct ServiceFixture : testing::Test {
    QtDialogService service;
    // Must stay below service, whose address it passes on: members are initialised in the order in
    // which they are declared.
    DialogService* previous = InstallDialogService(&service);
    ~ServiceFixture() override { InstallDialogService(previous); }
};

TEST_F(ServiceFixture, AlertFromTheWorkerIsShownByTheUIThreadWhileTheWorkerWaits)
{
    // Atomic because the worker writes it while the user-interface thread may read it.
    std::atomic<bool> done{false};
    // Built before the worker starts, so its timer is already running when the alert appears.
    DialogAnswerer answerer("Overwrite");
    answerer.workerDone = &done;
    DialogChoice choice = DialogChoice::Action;
    Window window;
    Thread* worker = new Thread(window, "worker");
    worker->RunEvent = [&] {
        MessageDialog alert;
        alert.Icon = 1;
        alert.Message = "Conflict";
        alert.Explanation = "two patches";
        alert.ActionButton.Caption = "Uninstall";
        alert.CancelButton.Visible = true;
        alert.AlternateButton = {"Overwrite", true};
        // Blocks the worker until a button is pressed on the other thread; "Overwrite" is the
        // alternate button, so Alternate comes back.
        choice = alert.ShowModalChoice();
        done = true;
    };
    worker->Run();
    worker->Wait();
    // Reading choice without a lock is sound here, because the worker wrote it before its run
    // ended and Wait has returned.
    EXPECT_EQ(choice, DialogChoice::Alternate);
    EXPECT_EQ(answerer.text, "Conflict|two patches");
    EXPECT_TRUE(answerer.onUIThread);
    EXPECT_TRUE(answerer.workerWasWaiting);
}

TEST_F(ServiceFixture, AlertWithCancelVisible)
{
    DialogAnswerer answerer("Cancel");
    MessageDialog alert;
    // The button has to be made visible first, as the answerer can only press a button that the
    // box contains.
    alert.CancelButton.Visible = true;
    EXPECT_EQ(alert.ShowModalChoice(), DialogChoice::Cancel);
}

TEST(Thread, RunsOnAWorkerAndFinishesOnTheUIThread)
{
    Window window;
    Thread* worker = new Thread(window, "worker");
    std::thread::id runThread;
    bool finishedOnUI = false;
    worker->RunEvent = [&] { runThread = std::this_thread::get_id(); };
    worker->Finished = [&] {
        finishedOnUI = QThread::currentThread() == qApp->thread();
        EXPECT_FALSE(worker->Running());
    };
    worker->Run();
    EXPECT_TRUE(worker->Running());
    worker->Wait();
    // Wait returns on the thread that called Run, so this compares the worker with the test's own
    // thread.
    EXPECT_NE(runThread, std::this_thread::get_id());
    EXPECT_TRUE(finishedOnUI);
}

TEST(Thread, AnErrorInTheRunReachesTheRoutineAndFinishedStillRuns)
{
    Application app;
    std::string reported;
    bool reportedOnUI = false;
    app.UnhandledException = [&](const std::exception_ptr& error) {
        // Describe turns the exception into text; the check below only looks for "disk full"
        // within it, so other words may surround it.
        reported = Application::Describe(error);
        reportedOnUI = QThread::currentThread() == qApp->thread();
        return true;
    };
    Window window;
    Thread* worker = new Thread(window, "worker");
    bool finished = false;
    // The exception leaves RunEvent on the worker, yet it must reach the handler on the
    // user-interface thread and not end the program.
    worker->RunEvent = [] { throw std::runtime_error("disk full"); };
    worker->Finished = [&] { finished = true; };
    worker->Run();
    worker->Wait();
    EXPECT_NE(reported.find("disk full"), std::string::npos);
    EXPECT_TRUE(reportedOnUI);
    EXPECT_TRUE(finished);
}

}  // namespace
