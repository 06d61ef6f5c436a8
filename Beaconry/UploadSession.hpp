#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include <QByteArray>
#include <QObject>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

namespace beaconry {

// Timeouts of the HTTP client.
struct SessionConfiguration {
    // A request ends as failed when no bytes have moved for this long.
    std::chrono::milliseconds idleTimeout{10'000};
    // A request ends as failed when it has not finished after this long.
    std::chrono::milliseconds requestTimeout{60'000};
};

// The HTTP client of the uploads: POSTs JSON bodies and reports only the status
// code. It keeps nothing: no cookies are sent or stored, no response is cached,
// and a redirect is followed only when it is not to a less safe scheme. An
// answer's body is never read: the transfer ends as soon as the final status
// is known, so memory stays bounded whatever the server sends.
// Main thread only.
class UploadSession {
public:
    using SendID = std::uint64_t;
    // The HTTP status code, or none for a transport error, a time-out, a
    // cancellation or an answer that is not an HTTP response.
    using Completion = std::function<void(std::optional<int> statusCode)>;

    explicit UploadSession(SessionConfiguration configuration = {});
    ~UploadSession();
    UploadSession(const UploadSession&) = delete;
    UploadSession& operator=(const UploadSession&) = delete;

    const SessionConfiguration& configuration() const { return configuration_; }

    // Posts `body` with "Content-Type: application/json". `completion` runs
    // once, on the main thread, always after `send` has returned.
    SendID send(const QUrl& url, const QByteArray& body, Completion completion);
    // Ends a send that is still running; its completion reports no status.
    void cancel(SendID id);

    // The most of an answer's body that may wait in memory before it is dropped.
    static constexpr qint64 readBufferBytes = 16 * 1024;

private:
    struct Running {
        QNetworkReply* reply;
        Completion completion;
        // The final status, once the headers that carry it have arrived.
        std::optional<int> status;
    };

    void headersArrived(SendID id);
    void finished(SendID id);

    SessionConfiguration configuration_;
    std::unique_ptr<QNetworkAccessManager> manager_;
    std::map<SendID, Running> running_;
    SendID nextID_ = 1;
    // Receiver of every connection and queued call; destroyed first, so nothing
    // reaches a session that is going away.
    std::unique_ptr<QObject> context_;
};

}  // namespace beaconry
