#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <string>

namespace platform {

class MenuBar;

// The application object. A QApplication must exist first (the program's entry creates
// it); there is one Application per run, reachable through Application::Instance().
class Application {
public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    static Application* Instance();

    platform::MenuBar* MenuBar() const { return menuBar_; }
    // The bar is shared, not owned.
    void SetMenuBar(platform::MenuBar* menuBar) { menuBar_ = menuBar; }

    // Runs the event loop until Quit; returns the exit code given to Quit.
    int Run();
    // Ends the event loop with `exitCode`. Also recorded when no loop runs (tests).
    void Quit(int exitCode = 0);
    std::optional<int> QuitCode() const { return quitCode_; }

    // The routine for errors that escape an event handler, start-up or the worker
    // thread. Runs on the user-interface thread. Return true when handled; otherwise
    // the error is shown in an alert through the dialog service.
    std::function<bool(const std::exception_ptr&)> UnhandledException;

    // Hands an escaped error to the routine; callable from any thread (from the worker
    // it waits until the error has been shown).
    static void ReportUnhandled(std::exception_ptr error);
    // The text an escaped error is shown with.
    static std::string Describe(const std::exception_ptr& error);

private:
    platform::MenuBar* menuBar_ = nullptr;
    std::optional<int> quitCode_;
    bool running_ = false;
};

// Runs `action`, handing any error that escapes it to Application::ReportUnhandled.
// Every event the platform raises goes through here.
template <class Result, class F>
Result RaiseGuarded(F&& action, Result fallback) {
    try {
        return action();
    } catch (...) {
        Application::ReportUnhandled(std::current_exception());
        return fallback;
    }
}

template <class F>
void RaiseGuarded(F&& action) {
    try {
        action();
    } catch (...) {
        Application::ReportUnhandled(std::current_exception());
    }
}

}  // namespace platform
