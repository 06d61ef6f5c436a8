/*
 * Tells whether the caller runs on the Qt application's thread, and counts every thread as the
 * main one while no application object exists.
 */
#include "Clients/Live/MainThreadHop.hpp"

#include <QCoreApplication>
#include <QThread>

namespace wraithly {

bool isMainThread() {
    const QCoreApplication* application = QCoreApplication::instance();
    return !application || QThread::currentThread() == application->thread();
}

}  // namespace wraithly
