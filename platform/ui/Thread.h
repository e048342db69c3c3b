#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "platform/ui/Control.h"

namespace platform {

// The worker-thread control: a Control of its window without a place on screen. Run()
// starts a real thread that raises the Run event (RunEvent, or Event_Run in a
// subclass). When the event has returned, however it ended, Finished runs on the
// user-interface thread. An error escaping the event goes to the application's
// unhandled-error routine (shown on the user-interface thread) before Finished.
class Thread : public Control {
public:
    Thread(ControlOwner& owner, std::string name);
    // Waits for a run in progress to end, serving its requests to the user-interface
    // thread meanwhile.
    ~Thread() override;

    // Starts a run; does nothing while one is in progress.
    void Run();
    bool Running() const { return running_; }
    // Waits until the run in progress (if any) has ended and Finished has run. Running()
    // turns false just before Finished runs, so Finished may start another run.
    void Wait();

    int Priority = 5;
    int StackSize = 0;  // 0: the default

    std::function<void()> RunEvent;
    std::function<void()> Finished;
    virtual void Event_Run();

private:
    std::thread thread_;
    std::atomic<bool> running_{false};
    std::shared_ptr<std::atomic<bool>> alive_;
};

}  // namespace platform
