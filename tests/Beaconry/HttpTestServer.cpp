/*
 * Serves scripted HTTP/1.1 answers on loopback for the upload tests. accept registers each socket
 * and wires its signals. read gathers bytes until the headers and the Content-Length body are
 * complete, records the request and takes the next scripted reply or the default one. answer
 * writes that reply and closes, except that long bodies go to pump, which streams them as the
 * socket drains. The per-connection pending flag and active_ together count requests that were
 * read but not yet answered, which yields maxConcurrent.
 */
#include "HttpTestServer.hpp"

#include <QCoreApplication>
#include <QTimer>

namespace beaconry::test_support {

HttpTestServer::HttpTestServer() {
    QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] { accept(); });
    // Port 0 lets the system pick a free port, which port() and baseURL() then report.
    server_.listen(QHostAddress::LocalHost, 0);
}

HttpTestServer::~HttpTestServer() {
    for (auto& [socket, connection] : connections_) {
        // Signals are cut first so that abort cannot run the disconnected handler, which erases
        // from connections_ while this loop is walking it.
        socket->disconnect();
        socket->abort();
        socket->deleteLater();
    }
}

QUrl HttpTestServer::baseURL() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port())); }

void HttpTestServer::accept() {
    // One newConnection signal can stand for several sockets, so every pending one is taken. The
    // handlers use server_ as their context, so none of them runs once the server is destroyed.
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        connections_[socket].socket = socket;
        QObject::connect(socket, &QTcpSocket::readyRead, &server_, [this, socket] { read(socket); });
        QObject::connect(socket, &QTcpSocket::bytesWritten, &server_, [this, socket] { pump(socket); });
        QObject::connect(socket, &QTcpSocket::disconnected, &server_, [this, socket] {
            const auto found = connections_.find(socket);
            if (found == connections_.end()) return;
            // A request left unanswered by a silent, held or delayed reply stops counting as
            // active when the client goes away.
            if (found->second.pending) --active_;
            std::erase(held_, socket);
            connections_.erase(found);
            socket->deleteLater();
        });
    }
}

void HttpTestServer::read(QTcpSocket* socket) {
    Connection& connection = connections_[socket];
    connection.buffer.append(socket->readAll());
    const qsizetype headerEnd = connection.buffer.indexOf("\r\n\r\n");
    // Nothing is parsed until the blank line arrives; the buffer keeps growing across readyRead
    // calls.
    if (headerEnd < 0) return;

    ReceivedRequest request;
    // Splitting on \n and then trimming also drops the \r of each CRLF.
    const QList<QByteArray> lines = connection.buffer.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.front().trimmed().split(' ');
    if (requestLine.size() >= 2) {
        request.method = requestLine[0];
        request.path = requestLine[1];
    }
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        // Header names are stored in lower case, and a repeated header keeps its last value.
        if (colon > 0) request.headers[line.left(colon).trimmed().toLower()] = line.mid(colon + 1).trimmed();
    }
    const qsizetype length = request.header("content-length").value_or("0").toLongLong();
    // A missing Content-Length counts as an empty body. With headers ending at 100 and a length of
    // 20, the request waits until 124 bytes are buffered.
    if (connection.buffer.size() < headerEnd + 4 + length) return;
    request.body = connection.buffer.mid(headerEnd + 4, length);
    request.receivedAt = std::chrono::steady_clock::now();
    // The consumed bytes are removed so the next request on this socket parses from the start of
    // the buffer.
    connection.buffer.remove(0, headerEnd + 4 + length);
    requests_.push_back(std::move(request));

    connection.pending = true;
    ++active_;
    maxConcurrent_ = std::max(maxConcurrent_, active_);

    Reply reply = defaultReply_;
    if (!script_.empty()) {
        reply = script_.front();
        script_.pop_front();
    }
    // A silent reply stays pending and keeps counting as active until the client closes.
    if (reply.silent) return;
    if (reply.hold) {
        held_.push_back(socket);
        return;
    }
    if (reply.delayMs > 0) {
        QTimer::singleShot(reply.delayMs, &server_, [this, socket, reply] {
            // If the socket disconnected during the delay, its entry is gone and nothing is
            // answered.
            if (connections_.count(socket)) answer(socket, reply);
        });
        return;
    }
    answer(socket, reply);
}

void HttpTestServer::release(int status) {
    // When a socket is held, the oldest one gets a default reply with the given status, which
    // writes the two-byte ok body.
    if (held_.empty()) return;
    QTcpSocket* socket = held_.front();
    held_.pop_front();
    Reply reply;
    reply.status = status;
    answer(socket, reply);
}

void HttpTestServer::answer(QTcpSocket* socket, const Reply& reply) {
    Connection& connection = connections_[socket];
    if (connection.pending) --active_;
    connection.pending = false;
    // A hang-up writes nothing, but the socket is still flushed and closed below.
    if (reply.hangUp) {
        // nothing written
    } else if (reply.garbage) {
        socket->write("this is not a valid answer at all\r\n\r\n");
    } else if (reply.bodyBytes >= 0) {
        QByteArray response = "HTTP/1.1 " + QByteArray::number(reply.status) + " Status\r\n";
        response += "Content-Type: application/octet-stream\r\nConnection: close\r\n";
        response += reply.chunked ? QByteArray("Transfer-Encoding: chunked\r\n")
                                  : "Content-Length: " + QByteArray::number(reply.bodyBytes) + "\r\n";
        response += reply.extraHeaders;
        response += "\r\n";
        socket->write(response);
        connection.bodyLeft = reply.bodyBytes;
        connection.chunked = reply.chunked;
        connection.endless = reply.endless;
        // For a long body this returns without closing; pump closes once the last byte is queued.
        pump(socket);
        return;
    } else {
        QByteArray response = "HTTP/1.1 " + QByteArray::number(reply.status) + " Status\r\n";
        response += "Content-Type: text/plain\r\nContent-Length: 2\r\nConnection: close\r\n";
        response += reply.extraHeaders;
        response += "\r\nok";
        socket->write(response);
    }
    socket->flush();
    socket->disconnectFromHost();
}

void HttpTestServer::pump(QTcpSocket* socket) {
    const auto found = connections_.find(socket);
    // bytesWritten can still fire for a socket that the disconnected handler has already removed.
    if (found == connections_.end()) return;
    Connection& connection = found->second;
    constexpr qint64 block = 256 * 1024;
    static const QByteArray filler(block, 'x');
    // Another block is written only while less than four blocks, 1 MiB, are waiting. A 600 KiB
    // body goes out as blocks of 256, 256 and 88 KiB, each framed by its hex size when chunked.
    while (connection.bodyLeft > 0 && socket->bytesToWrite() < 4 * block) {
        const qint64 size = std::min(block, connection.bodyLeft);
        if (connection.chunked) socket->write(QByteArray::number(size, 16) + "\r\n");
        socket->write(filler.constData(), size);
        if (connection.chunked) socket->write("\r\n");
        connection.bodyLeft -= size;
        bodyBytesSent_ += size;
    }
    if (connection.bodyLeft != 0 || connection.endless) return;
    // Setting -1 makes later bytesWritten calls return at once, so the terminating chunk and the
    // close happen only once. An endless body stays at 0 and keeps the connection open.
    connection.bodyLeft = -1;
    if (connection.chunked) socket->write("0\r\n\r\n");
    socket->disconnectFromHost();
}

QUrl closedPortURL() {
    QTcpServer probe;
    // Binds a free port only to learn its number, then closes it so that nothing listens there.
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port));
}

}  // namespace beaconry::test_support
