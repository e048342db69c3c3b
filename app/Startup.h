#pragma once

namespace quarvelt {

// The program's run once Qt is up: start-up, the event loop, then shut-down, which
// releases the module-level objects. Returns the exit status. The run holds the Data
// folder's lock throughout. While another copy of the program holds it, or where no lock
// can be had (the lock file cannot be made or is no regular file), the run only says so
// in an alert and returns 0, before it reads anything.
int Run();

// Start-up: creates the file types, creates the application object with its menu bar,
// opens the main window and runs the event loop until the application quits. An error
// escaping any step goes to the application's unhandled-error routine. Returns the
// event loop's exit code, or 1 when start-up failed before the loop ran.
int Main_();

void InitFileTypes_();
void NewAppInstance_();
// The program handles no menu item itself: every item is the platform's.
void ApplicationAddMenuHandlers_();
void MakeDefaultView_();

}  // namespace quarvelt
