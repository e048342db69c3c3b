#include "platform/ui/Thread.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include "platform/ui/Application.h"
#include "platform/ui/UIThread.h"

namespace platform {

Thread::Thread(ControlOwner& owner, std::string name) : Control(&owner, std::move(name)) {}

Thread::~Thread() {
    Wait();
}

void Thread::Run() {
    if (running_)
        return;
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
    thread_->start(Priority < 5   ? QThread::LowPriority
                   : Priority > 5 ? QThread::HighPriority
                                  : QThread::NormalPriority);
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
