#include "Clients/Live/LiveSystemTimeClient.hpp"

#include <memory>
#include <utility>

namespace wraithly {

SystemTimeClient liveSystemTimeClient(SystemTimeWatcher::Options options) {
    return SystemTimeClient{[options = std::move(options)] {
        auto made = AsyncStream<Unit>::make(StreamBuffering::bufferingNewest);
        const StreamContinuation<Unit> continuation = made.second;
        auto watcher =
            std::make_shared<SystemTimeWatcher>([continuation](SystemTimeChange) { continuation.yield(); }, options);
        // stop() removes the observers at once, also from inside one of the
        // watcher's own notifications; the watcher itself goes with this
        // handler once the stream has ended.
        continuation.setOnTermination([watcher](StreamTermination) { watcher->stop(); });
        return std::move(made.first);
    }};
}

}  // namespace wraithly
