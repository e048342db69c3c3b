/*
 * Checks the life of a Thread: RunEvent runs on a worker, while Finished and the reports of errors
 * arrive on the user-interface thread. Each test sets its handlers before Run, then calls Wait,
 * after which the results are there to be checked. The handlers write to locals of the test, so
 * Wait must come before those go out of scope.
 */
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>
#include <QApplication>
#include <QThread>

#include "platform/ui/Application.h"
#include "platform/ui/Thread.h"
#include "platform/ui/Window.h"

using namespace platform;

namespace {

TEST(Thread, RunsOnAWorkerAndFinishesOnTheUIThread) {
    Window window;
    Thread* worker = new Thread(window, "worker");
    std::thread::id runThread;
    bool finishedOnUI = false;
    worker->RunEvent = [&] { runThread = std::this_thread::get_id(); };
    worker->Finished = [&] {
        finishedOnUI = QThread::currentThread() == qApp->thread();
        // The run already counts as over when Finished is raised, so a handler sees Running as
        // false.
        EXPECT_FALSE(worker->Running());
    };
    worker->Run();
    // Must hold as soon as Run returns, whether or not the worker has reached RunEvent yet.
    EXPECT_TRUE(worker->Running());
    worker->Wait();
    EXPECT_NE(runThread, std::this_thread::get_id());
    EXPECT_TRUE(finishedOnUI);
}

// A thread the system cannot start runs nothing and finishes nothing, so that nobody
// waits for it; the next start may succeed.
TEST(Thread, AFailedStartIsReportedAndLeavesNothingRunning) {
    Window window;
    Thread* worker = new Thread(window, "worker");
    int runs = 0;
    int finished = 0;
    worker->RunEvent = [&] { ++runs; };
    worker->Finished = [&] { ++finished; };
    SimulateThreadStartFailure(true);
    EXPECT_FALSE(worker->Run());
    SimulateThreadStartFailure(false);
    EXPECT_FALSE(worker->Running());
    // Must return although no run was started and no Finished will come.
    worker->Wait();
    EXPECT_EQ(runs + finished, 0);

    EXPECT_TRUE(worker->Run());
    // The refused second call must not queue another run: runs and finished both end at 1.
    EXPECT_FALSE(worker->Run()) << "while a run is in progress";
    worker->Wait();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(finished, 1);
}

TEST(Thread, AnErrorInTheRunReachesTheRoutineAndFinishedStillRuns) {
    Application app;
    std::string reported;
    bool reportedOnUI = false;
    app.UnhandledException = [&](const std::exception_ptr& error) {
        reported = Application::Describe(error);
        reportedOnUI = QThread::currentThread() == qApp->thread();
        // The handler returns true to say that it has dealt with the error.
        return true;
    };
    Window window;
    Thread* worker = new Thread(window, "worker");
    bool finished = false;
    worker->RunEvent = [] { throw std::runtime_error("disk full"); };
    // Finished has to come even after a throw, since code that waits for the end of a run relies
    // on it.
    worker->Finished = [&] { finished = true; };
    worker->Run();
    worker->Wait();
    EXPECT_NE(reported.find("disk full"), std::string::npos);
    EXPECT_TRUE(reportedOnUI);
    EXPECT_TRUE(finished);
}

}  // namespace
