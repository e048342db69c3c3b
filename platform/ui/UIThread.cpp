/*
 * Runs actions on the thread that owns the Qt application object, either waiting for the end or
 * queueing and returning at once.
 */
#include "platform/ui/UIThread.h"

#include <exception>

#include <QCoreApplication>
#include <QThread>

namespace platform {

bool IsUIThread() {
    return QCoreApplication::instance() &&
           QThread::currentThread() == QCoreApplication::instance()->thread();
}

void RunOnUIThread(const std::function<void()>& action) {
    // A blocking queued call to one's own thread would deadlock, so the action runs directly.
    if (IsUIThread() || !QCoreApplication::instance()) {
        action();
        return;
    }
    std::exception_ptr error;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [&] {
            // The exception is carried back and rethrown in the waiting caller, not let loose in
            // Qt's event loop.
            try {
                action();
            } catch (...) {
                error = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (error)
        std::rethrow_exception(error);
}

void PostToUIThread(std::function<void()> action) {
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(action),
                              Qt::QueuedConnection);
}

}  // namespace platform
