#pragma once

namespace platform {
class ScriptedDialogService;
}

// Creates a package of two 256 MiB maps from the "Create" tab and prints the longest
// gap between two ticks of a 10 ms timer during the run; true when it stays within
// 50 ms. The dialogs are answered by `dialogs`.
bool CreateTabResponsiveness(platform::ScriptedDialogService& dialogs);
