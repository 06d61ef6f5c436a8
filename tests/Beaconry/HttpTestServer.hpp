#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include "Support/EventLoop.hpp"

namespace beaconry::test_support {

// One HTTP request as the server read it.
struct ReceivedRequest {
    QByteArray method;
    QByteArray path;
    std::map<QByteArray, QByteArray> headers;  // names in lower case
    QByteArray body;
    // When the whole request had been read.
    std::chrono::steady_clock::time_point receivedAt;

    std::optional<QByteArray> header(const QByteArray& name) const {
        const auto found = headers.find(name.toLower());
        if (found == headers.end()) return std::nullopt;
        return found->second;
    }
};

// How the server answers one request.
struct Reply {
    int status = 200;
    int delayMs = 0;          // wait this long before answering
    bool hold = false;        // answer only when the test calls release()
    bool silent = false;      // never answer, keep the connection open
    bool garbage = false;     // answer with bytes that are not HTTP, then close
    bool hangUp = false;      // close the connection without answering
    QByteArray extraHeaders;  // raw "Name: value\r\n" lines
    // A body of this many bytes instead of "ok", written as fast as the
    // client takes it (never more than a few MiB waiting in the server).
    qint64 bodyBytes = -1;
    bool chunked = false;  // send the body with chunked transfer coding
    bool endless = false;  // chunked: after bodyBytes, keep the connection open without ending the body

    static Reply withStatus(int status, int delayMs = 0) {
        Reply reply;
        reply.status = status;
        reply.delayMs = delayMs;
        return reply;
    }
    static Reply held() {
        Reply reply;
        reply.hold = true;
        return reply;
    }
    static Reply silence() {
        Reply reply;
        reply.silent = true;
        return reply;
    }
    static Reply closing() {
        Reply reply;
        reply.hangUp = true;
        return reply;
    }
    // Status 200 with a Content-Length body of `bytes`.
    static Reply hugeBody(qint64 bytes) {
        Reply reply;
        reply.bodyBytes = bytes;
        return reply;
    }
    // Status 200 with a chunked body that never ends: `bytes` of it are sent,
    // then the connection stays open.
    static Reply endlessChunks(qint64 bytes) {
        Reply reply;
        reply.bodyBytes = bytes;
        reply.chunked = true;
        reply.endless = true;
        return reply;
    }
    static Reply notHttp() {
        Reply reply;
        reply.garbage = true;
        return reply;
    }
};

// The URL of a port on 127.0.0.1 that nobody listens on.
QUrl closedPortURL();

// A small HTTP/1.1 server on 127.0.0.1 for the upload tests: reads requests
// (Content-Length bodies), records them, and answers each with the next
// scripted Reply (or the default one). It counts how many requests were
// being answered at the same time.
class HttpTestServer {
public:
    HttpTestServer();
    ~HttpTestServer();

    QUrl baseURL() const;
    quint16 port() const { return server_.serverPort(); }

    void setDefaultReply(Reply reply) { defaultReply_ = reply; }
    void enqueue(Reply reply) { script_.push_back(reply); }

    const std::vector<ReceivedRequest>& requests() const { return requests_; }
    int pendingCount() const { return static_cast<int>(held_.size()); }
    int maxConcurrent() const { return maxConcurrent_; }
    // Body bytes written to clients so far.
    qint64 bodyBytesSent() const { return bodyBytesSent_; }
    // Answers the oldest held request.
    void release(int status);

private:
    struct Connection {
        QTcpSocket* socket = nullptr;
        QByteArray buffer;
        bool pending = false;  // a request was read and not yet answered
        qint64 bodyLeft = -1;  // body bytes still to be written; -1 when there is no long body
        bool chunked = false;
        bool endless = false;
    };

    void accept();
    void read(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const Reply& reply);
    void finish(QTcpSocket* socket);
    // Writes more of a long body while little is waiting to be sent.
    void pump(QTcpSocket* socket);

    QTcpServer server_;
    Reply defaultReply_;
    std::deque<Reply> script_;
    std::vector<ReceivedRequest> requests_;
    std::map<QTcpSocket*, Connection> connections_;
    std::deque<QTcpSocket*> held_;
    int active_ = 0;
    int maxConcurrent_ = 0;
    qint64 bodyBytesSent_ = 0;
};

using wraithly::test_support::runEventLoop;
using wraithly::test_support::waitUntil;

}  // namespace beaconry::test_support
