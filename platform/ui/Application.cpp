#include "platform/ui/Application.h"

#include <typeinfo>

#include <QApplication>

#include "platform/dialogs/MessageDialog.h"
#include "platform/ui/UIThread.h"

namespace platform {

namespace {
Application* instance = nullptr;
}

Application::Application() {
    instance = this;
    // Closing the last window does not end the program by itself; the program decides.
    QApplication::setQuitOnLastWindowClosed(false);
}

Application::~Application() {
    if (instance == this)
        instance = nullptr;
}

Application* Application::Instance() {
    return instance;
}

int Application::Run() {
    if (quitCode_)
        return *quitCode_;
    running_ = true;
    const int code = QApplication::exec();
    running_ = false;
    return code;
}

// Qt's exit outside the main loop would make every later modal loop return at once.
void Application::Quit(int exitCode) {
    quitCode_ = exitCode;
    if (running_)
        QCoreApplication::exit(exitCode);
}

std::string Application::Describe(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return std::string(typeid(e).name()) + ": " + e.what();
    } catch (...) {
        return "an error of unknown kind";
    }
}

void Application::ReportUnhandled(std::exception_ptr error) {
    RunOnUIThread([&] {
        Application* app = Instance();
        bool handled = false;
        try {
            handled = app && app->UnhandledException && app->UnhandledException(error);
        } catch (...) {
            handled = false;  // a failing routine must not hide the first error
        }
        if (handled)
            return;
        MessageDialog alert;
        alert.Icon = 2;
        alert.Message = "An error occurred that the program did not handle.";
        alert.Explanation = Describe(error);
        alert.ShowModal();
    });
}

}  // namespace platform
