#include "platform/ui/Thread.h"

#include <QCoreApplication>
#include <QEventLoop>

#include "platform/ui/Application.h"
#include "platform/ui/UIThread.h"

namespace platform {

Thread::Thread(ControlOwner& owner, std::string name)
    : Control(&owner, std::move(name)), alive_(std::make_shared<std::atomic<bool>>(true))
{
}

Thread::~Thread()
{
    Wait();
    *alive_ = false;
}

void Thread::Run()
{
    if (running_)
        return;
    if (thread_.joinable())
        thread_.join();
    running_ = true;
    thread_ = std::thread([this, alive = alive_] {
        RaiseGuarded([&] { Event_Run(); });
        PostToUIThread([this, alive] {
            if (!*alive)
                return;
            thread_.join();
            running_ = false;
            RaiseGuarded([&] {
                if (Finished)
                    Finished();
            });
        });
    });
}

// The run's requests to the user-interface thread (dialogs, its end) are events: serve
// them while waiting, or the worker could never finish.
void Thread::Wait()
{
    while (running_)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void Thread::Event_Run()
{
    if (RunEvent)
        RunEvent();
}

}  // namespace platform
