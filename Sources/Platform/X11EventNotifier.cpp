/*
 * Drives an X11Connection from the Qt loop: a socket notifier on its descriptor dispatches events
 * as soon as data arrives, and the dispatcher's aboutToBlock signal dispatches whatever is already
 * queued before the thread sleeps.
 */
#include "Platform/X11EventNotifier.hpp"

#include <QAbstractEventDispatcher>
#include <QObject>
#include <QSocketNotifier>

#include "Platform/X11Connection.hpp"

namespace wraithly {

X11EventNotifier::X11EventNotifier(X11Connection& connection)
    : connection_(connection), context_(std::make_unique<QObject>()) {
    const int fd = connection_.fileDescriptor();
    // A negative descriptor leaves nothing watched, so events wait for a reader.
    if (fd < 0) return;
    notifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    // Both connections use context_ as their context, so they are cut when it is destroyed with
    // this object and their lambdas never run on a dead this.
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, context_.get(), [this] {
        connection_.processPendingEvents();
        // A broken connection stays readable: stop watching it.
        if (!connection_.isOpen()) notifier_->setEnabled(false);
    });
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) {
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, context_.get(),
                         [this] { connection_.processPendingEvents(X11Connection::Received::queued); });
    }
}

X11EventNotifier::~X11EventNotifier() = default;

}  // namespace wraithly
