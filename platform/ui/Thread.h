#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include "platform/ui/Control.h"

class QThread;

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

    // Starts a run and returns true. Returns false, and nothing runs or finishes, while a
    // run is in progress or when the system cannot start another thread.
    bool Run();
    bool Running() const { return running_; }
    // Waits until the run in progress (if any) has ended and Finished has run. Running()
    // turns false just before Finished runs, so Finished may start another run.
    void Wait();

    // The framework's priority: 5 normal, lower or higher below or above it.
    int Priority = 5;
    int StackSize = 0;  // bytes; 0: the system's default

    std::function<void()> RunEvent;
    std::function<void()> Finished;
    virtual void Event_Run();

private:
    std::unique_ptr<QThread> thread_;
    std::atomic<bool> running_{false};
};

// Test seam: while `fail` is set, every Run fails as when the system cannot start a
// thread.
void SimulateThreadStartFailure(bool fail);

}  // namespace platform
