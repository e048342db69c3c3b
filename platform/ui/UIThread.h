#pragma once

#include <functional>

namespace platform {

bool IsUIThread();
// Runs `action` on the user-interface thread and returns when it has run; on that
// thread it runs at once. Errors it throws reach the caller.
void RunOnUIThread(const std::function<void()>& action);
// Queues `action` to run on the user-interface thread later.
void PostToUIThread(std::function<void()> action);

}  // namespace platform
