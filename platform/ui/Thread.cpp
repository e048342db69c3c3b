#include "platform/ui/Thread.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include "platform/ui/Application.h"
#include "platform/ui/UIThread.h"

namespace platform {

namespace {
std::atomic<bool> startFails{false};
}  // namespace

void SimulateThreadStartFailure(bool fail) {
    startFails = fail;
}

Thread::Thread(ControlOwner& owner, std::string name) : Control(&owner, std::move(name)) {}

Thread::~Thread() {
    Wait();
}

bool Thread::Run() {
    if (running_)
        return false;
    running_ = true;
    thread_.reset(QThread::create([this] {
        RaiseGuarded([&] { Event_Run(); });
        PostToUIThread([this] {
            thread_->wait();
            running_ = false;
            RaiseGuarded([&] {
                if (Finished)
                    Finished();
            });
        });
    }));
    if (StackSize > 0)
        thread_->setStackSize(static_cast<unsigned>(StackSize));
    if (!startFails)
        thread_->start(Priority < 5   ? QThread::LowPriority
                       : Priority > 5 ? QThread::HighPriority
                                      : QThread::NormalPriority);
    // Qt only warns when it cannot create the thread, which then is neither running nor
    // finished (a run that already ended is finished).
    if (!thread_->isRunning() && !thread_->isFinished()) {
        thread_.reset();
        running_ = false;
        return false;
    }
    return true;
}

// The run's requests to the user-interface thread (dialogs, its end) are events: serve
// them while waiting, or the worker could never finish.
void Thread::Wait() {
    while (running_)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void Thread::Event_Run() {
    if (RunEvent)
        RunEvent();
}

}  // namespace platform
