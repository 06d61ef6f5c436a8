// The update check: reading the version feed, and checks against a feed
// served on 127.0.0.1.
#include <gtest/gtest.h>

#include <QFile>
#include <QHostAddress>
#include <QPointer>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Updater.hpp"
#include "Platform/VersionFeed.hpp"
#include "Support/MemoryGrowth.hpp"
#include "Support/X11Session.hpp"

namespace wraithly {
namespace {

using namespace std::chrono_literals;
using test_support::runEventLoop;
using test_support::waitUntil;

// Versions compare part by part as numbers: 9 < 10, so 1.9 comes before 1.10. Missing trailing
// parts count as zero, so 1.2 equals 1.2.0, and leading zeros don't count, so 1.02 equals 1.2.
TEST(VersionFeed, VersionNumbersCompareNumerically) {
    const auto v = [](const char* text) { return *parseVersionNumber(text); };
    EXPECT_LT(compareVersions(v("1.9"), v("1.10")), 0);
    EXPECT_GT(compareVersions(v("2.0"), v("1.99.99")), 0);
    EXPECT_EQ(compareVersions(v("1.2"), v("1.2.0")), 0);
    EXPECT_EQ(compareVersions(v("1.02"), v("1.2")), 0);
    EXPECT_LT(compareVersions(v("1.2"), v("1.2.1")), 0);
    EXPECT_EQ(compareVersions(v("0"), v("0.0.0")), 0);
    // Refused: empty parts, a leading or trailing dot, letters, suffixes, spaces, signs, and a
    // ten-digit part. A nine-digit part is accepted on the next line.
    for (const char* bad : {"", ".", "1.", ".1", "1..2", "v1.2", "1.2-beta", "1.2 ", " 1", "-1", "1.+2", "1234567890"})
        EXPECT_FALSE(parseVersionNumber(bad)) << '"' << bad << '"';
    EXPECT_EQ(parseVersionNumber("999999999.0"), (std::vector<std::uint32_t>{999999999, 0}));
}

// A feed needs both fields; version must be a string in the version grammar, and downloadPage an
// https address with a host. Extra fields such as notes are ignored, and text after the JSON
// object is refused.
TEST(VersionFeed, ParsesTheFeedAndRejectsAnythingElse) {
    const auto feed =
        parseVersionFeed(R"({"version": "1.4.0", "downloadPage": "https://example.org/download", "notes": 1})");
    ASSERT_TRUE(feed);
    EXPECT_EQ(feed->version, QStringLiteral("1.4.0"));
    EXPECT_EQ(feed->downloadPage, QUrl(QStringLiteral("https://example.org/download")));
    for (const char* bad : {
             "",
             "not json",
             "[1, 2]",
             R"({"version": "1.4.0"})",
             R"({"downloadPage": "https://example.org/"})",
             R"({"version": 1.4, "downloadPage": "https://example.org/"})",
             R"({"version": "1.4.0-rc1", "downloadPage": "https://example.org/"})",
             R"({"version": "1.4.0", "downloadPage": "http://example.org/"})",
             R"({"version": "1.4.0", "downloadPage": "file:///etc/passwd"})",
             R"x({"version": "1.4.0", "downloadPage": "javascript:alert(1)"})x",
             R"({"version": "1.4.0", "downloadPage": "https://"})",
             R"({"version": "1.4.0", "downloadPage": "https://example.org/download"} trailing)",
         })
        EXPECT_FALSE(parseVersionFeed(bad)) << bad;
}

// https is allowed anywhere, plain http only to a loopback host given as such. A name that merely
// begins with loopback digits is refused, as are other schemes and an empty URL. The default feed
// uses the reserved .invalid top-level domain, and the application's own version must parse.
TEST(VersionFeed, FeedsComeOverHttpsOrFromThisMachine) {
    EXPECT_TRUE(isAllowedFeedAddress(QUrl(QStringLiteral("https://example.org/feed.json"))));
    EXPECT_TRUE(isAllowedFeedAddress(QUrl(QStringLiteral("http://127.0.0.1:8080/feed.json"))));
    EXPECT_TRUE(isAllowedFeedAddress(QUrl(QStringLiteral("http://localhost/feed.json"))));
    EXPECT_TRUE(isAllowedFeedAddress(QUrl(QStringLiteral("http://[::1]:9/feed.json"))));
    EXPECT_FALSE(isAllowedFeedAddress(QUrl(QStringLiteral("http://example.org/feed.json"))));
    EXPECT_FALSE(isAllowedFeedAddress(QUrl(QStringLiteral("http://127.0.0.1.example.org/feed.json"))));
    EXPECT_FALSE(isAllowedFeedAddress(QUrl(QStringLiteral("ftp://127.0.0.1/feed.json"))));
    EXPECT_FALSE(isAllowedFeedAddress(QUrl(QStringLiteral("file:///tmp/feed.json"))));
    EXPECT_FALSE(isAllowedFeedAddress(QUrl()));
    EXPECT_TRUE(defaultUpdateFeedAddress().host().endsWith(QStringLiteral(".invalid")));
    EXPECT_TRUE(parseVersionNumber(currentApplicationVersion().toStdString()));
}

// A small HTTP server on 127.0.0.1 (over TLS when given a certificate and
// key): each path answers with a fixed status and body; a path marked "hang"
// never answers, one marked with a drip sends its body a byte at a time, and
// one with endless chunks sends that many bytes of a chunked body that never
// ends (as fast as the client takes them) and keeps the connection open. It
// tells which requests are open: received, their answer not complete, and
// their client still waiting for it.
class FeedServer {
public:
    // serve checks hang first, then endlessChunks, then dripInterval; with none of them set it
    // sends the status and body in one write.
    struct Answer {
        int status = 200;
        QByteArray body;
        QByteArray extraHeaders;
        bool hang = false;
        std::chrono::milliseconds dripInterval{0};
        qint64 endlessChunks = 0;
    };

    FeedServer() : FeedServer(std::make_unique<QTcpServer>()) {}
    // Builds the TLS server in a lambda that is called at once, so the delegating constructor
    // receives a server that already has the certificate and key.
    FeedServer(const QSslCertificate& certificate, const QSslKey& key)
        : FeedServer([&] {
              auto server = std::make_unique<QSslServer>();
              QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
              configuration.setLocalCertificate(certificate);
              configuration.setPrivateKey(key);
              server->setSslConfiguration(configuration);
              return server;
          }()) {}
    // Port 0 lets the system pick a free port, which url() reads back. Each connection is served
    // on readyRead and deleted once it disconnects; both connections use the socket as context, so
    // they end with it.
    explicit FeedServer(std::unique_ptr<QTcpServer> server) : server_(std::move(server)) {
        server_->listen(QHostAddress::LocalHost, 0);
        QObject::connect(server_.get(), &QTcpServer::pendingConnectionAvailable, server_.get(), [this] {
            while (QTcpSocket* socket = server_->nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { serve(socket); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    // Replaces any earlier answer for the same path.
    void answer(const QString& path, Answer answer) { answers_[path] = std::move(answer); }
    QUrl url(const QString& path) const {
        // The scheme follows the server's type: https only for the TLS server.
        const char* scheme = dynamic_cast<QSslServer*>(server_.get()) ? "https" : "http";
        return QUrl(
            QStringLiteral("%1://127.0.0.1:%2%3").arg(QLatin1String(scheme)).arg(server_->serverPort()).arg(path));
    }
    int requests() const { return requests_; }
    // A deleted socket turns its QPointer null, and a closed one leaves the connected state;
    // neither counts as open.
    int openRequests() const {
        return static_cast<int>(std::ranges::count_if(open_, [](const QPointer<QTcpSocket>& socket) {
            return socket && socket->state() == QAbstractSocket::ConnectedState;
        }));
    }

private:
    // Gathers bytes per socket until a blank line ends the headers. Only the path from the request
    // line is used, and any request body is ignored.
    void serve(QTcpSocket* socket) {
        QByteArray& buffer = buffers_[socket];
        buffer += socket->readAll();
        // Headers incomplete: wait for the next readyRead.
        if (!buffer.contains("\r\n\r\n")) return;
        const QList<QByteArray> requestLine = buffer.left(buffer.indexOf("\r\n")).split(' ');
        // Drops the per-socket buffer, so bytes arriving later on the same connection start a new
        // request.
        buffers_.erase(socket);
        ++requests_;
        // Removes entries whose sockets were deleted, so open_ does not keep growing with null
        // pointers.
        std::erase_if(open_, [](const QPointer<QTcpSocket>& other) { return !other; });
        open_.emplace_back(socket);
        const QString path = requestLine.size() > 1 ? QString::fromLatin1(requestLine[1]) : QString();
        const auto it = answers_.find(path);
        // A path with no answer gets 404 with the body "missing".
        const Answer answer = it == answers_.end() ? Answer{404, "missing", {}, false, {}, 0} : it->second;
        // The request stays counted and open: nothing is written and the socket is not closed, so
        // only the client can end it.
        if (answer.hang) return;
        QByteArray response = "HTTP/1.1 " + QByteArray::number(answer.status) + " Whatever\r\n";
        response += "Content-Type: application/json\r\nConnection: close\r\n";
        response += answer.extraHeaders;
        if (answer.endlessChunks > 0) {
            // No Content-Length is sent, so the client has no length to stop at.
            socket->write(response + "Transfer-Encoding: chunked\r\n\r\n");
            // Shared, so every run of the pump draws on one budget of bytes.
            sendChunks(socket, std::make_shared<qint64>(answer.endlessChunks));
            return;
        }
        // Content-Length states the whole body even when it is dripped, so the client keeps
        // waiting for every byte.
        response += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n\r\n";
        if (answer.dripInterval.count() > 0) {
            socket->write(response);
            drip(socket, answer.body, answer.dripInterval);
            return;
        }
        socket->write(response + answer.body);
        finish(socket);
    }

    // The answer is complete.
    void finish(QTcpSocket* socket) {
        // Removes the entry by raw pointer before closing, so openRequests stops counting it.
        std::erase(open_, socket);
        socket->disconnectFromHost();
    }

    // One byte of `rest` now, the others one per interval.
    void drip(QTcpSocket* socket, QByteArray rest, std::chrono::milliseconds interval) {
        // Body used up: the answer is complete.
        if (rest.isEmpty()) {
            finish(socket);
            return;
        }
        socket->write(rest.left(1));
        // The QPointer turns null if the socket is deleted during the interval; the timer's
        // context is also the socket, so deleting the socket cancels the timer.
        QPointer<QTcpSocket> alive(socket);
        QTimer::singleShot(interval, socket, [this, alive, rest = rest.mid(1), interval] {
            // A client that has closed the connection ends the dripping; its socket is no longer
            // connected, so it is not counted as open.
            if (alive && alive->state() == QAbstractSocket::ConnectedState) drip(alive, rest, interval);
        });
    }

    // Chunks of 256 KiB while little waits to be sent, until `left` is used up.
    static void sendChunks(QTcpSocket* socket, std::shared_ptr<qint64> left) {
        // One chunk in chunked encoding: the size 262144 in hex, then that many spaces. The 256
        // MiB budget used later is 1024 such chunks.
        static const QByteArray chunk =
            QByteArray::number(256 * 1024, 16) + "\r\n" + QByteArray(256 * 1024, ' ') + "\r\n";
        const auto pump = [socket, left] {
            // Keeps at most about four chunks, roughly 1 MiB, queued. The server's memory stays
            // bounded, and the rate follows how fast the client reads.
            while (*left > 0 && socket->bytesToWrite() < 4 * chunk.size()) {
                socket->write(chunk);
                *left -= 256 * 1024;
            }
        };
        // Each completed write tops the queue up again; the socket as context ends this when the
        // socket goes.
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, pump);
        pump();
    }

    std::unique_ptr<QTcpServer> server_;
    std::map<QString, Answer> answers_;
    std::map<QTcpSocket*, QByteArray> buffers_;
    int requests_ = 0;
    std::vector<QPointer<QTcpSocket>> open_;
};

// A self-signed certificate for 127.0.0.1, made with openssl, and its key.
std::optional<std::pair<QSslCertificate, QSslKey>> makeLoopbackCertificate(const QString& folder) {
    const QString certificatePath = folder + QStringLiteral("/cert.pem");
    const QString keyPath = folder + QStringLiteral("/key.pem");
    QProcess openssl;  // its progress output is captured and dropped
    openssl.start(
        QStringLiteral("openssl"),
        {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
         QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
         QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"),
         QStringLiteral("-keyout"), keyPath, QStringLiteral("-out"), certificatePath});
    // Waits up to 30 s. A crash or timeout gives status −1, so any failure to make the files
    // returns nullopt below.
    const bool made = openssl.waitForFinished(30000) && openssl.exitStatus() == QProcess::NormalExit;
    const int status = made ? openssl.exitCode() : -1;
    QFile certificateFile(certificatePath);
    QFile keyFile(keyPath);
    if (status != 0 || !certificateFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly))
        return std::nullopt;
    QSslCertificate certificate(&certificateFile, QSsl::Pem);
    QSslKey key(&keyFile, QSsl::Rsa, QSsl::Pem);
    if (certificate.isNull() || key.isNull()) return std::nullopt;
    return std::pair{certificate, key};
}

class UpdaterAgainstLocalFeed : public ::testing::Test {
protected:
    test_support::ScopedApplication application;

    void SetUp() override {
        // Four-field answers leave dripInterval and endlessChunks at zero.
        server.answer("/newer", {200, R"({"version": "1.2.0", "downloadPage": "https://example.org/get"})", {}, false});
        server.answer("/same", {200, R"({"version": "1.1", "downloadPage": "https://example.org/get"})", {}, false});
        server.answer("/older", {200, R"({"version": "1.0.9", "downloadPage": "https://example.org/get"})", {}, false});
        server.answer("/malformed", {200, R"({"version": "1.2.0", "downloadPage": )", {}, false});
        server.answer("/error", {500, R"({"version": "9.0", "downloadPage": "https://example.org/get"})", {}, false});
        // About 200 KiB, well over the 64 KiB cap, so the check must fail even though the body
        // ends in a valid object.
        server.answer("/huge", {200, QByteArray(200 * 1024, ' ') + "{}", {}, false});
        server.answer("/hang", {200, {}, {}, true});
        server.answer("/elsewhere", {302, {}, "Location: http://example.org/feed.json\r\n", false});
        // A relative redirect on the same server, to a feed that has a newer version.
        server.answer("/moved", {301, {}, "Location: /newer\r\n", false});
    }

    // The installed version is 1.1.0, checks time out after 2 s, and every result is appended to
    // results.
    Updater::Options options(const QString& path) {
        Updater::Options result;
        result.feedAddress = server.url(path);
        result.currentVersion = QStringLiteral("1.1.0");
        result.timeout = 2s;
        result.present = [this](const UpdateCheckResult& r) { results.push_back(r); };
        return result;
    }

    // A fresh Updater for each check. If nothing is reported, the failed expectation is recorded
    // and a default result is returned, so the caller's comparison fails too.
    UpdateCheckResult checkOnce(const QString& path) {
        results.clear();
        Updater updater(options(path));
        updater.checkForUpdates();
        EXPECT_TRUE(waitUntil([&] { return !results.empty(); }, 30s)) << path.toStdString();
        return results.empty() ? UpdateCheckResult{} : results.front();
    }

    FeedServer server;
    std::vector<UpdateCheckResult> results;
};

// /same reports version 1.1, which equals 1.1.0 by the trailing-zero rule, so it is current.
// /error fails despite a newer-looking body because its status is 500. /moved follows the relative
// redirect to /newer.
TEST_F(UpdaterAgainstLocalFeed, ReportsNewerCurrentOrFailed) {
    const QUrl page(QStringLiteral("https://example.org/get"));
    struct Case {
        const char* path;
        UpdateCheckResult expected;
    };
    const Case cases[] = {
        {"/newer", {UpdateCheckOutcome::newerVersion, true, "1.1.0", "1.2.0", page}},
        {"/same", {UpdateCheckOutcome::current, true, "1.1.0", "1.1", {}}},
        {"/older", {UpdateCheckOutcome::current, true, "1.1.0", "1.0.9", {}}},
        {"/malformed", {UpdateCheckOutcome::failed, true, "1.1.0", {}, {}}},
        {"/error", {UpdateCheckOutcome::failed, true, "1.1.0", {}, {}}},
        {"/missing", {UpdateCheckOutcome::failed, true, "1.1.0", {}, {}}},
        {"/huge", {UpdateCheckOutcome::failed, true, "1.1.0", {}, {}}},
        {"/elsewhere", {UpdateCheckOutcome::failed, true, "1.1.0", {}, {}}},  // redirect to plain http elsewhere
        {"/moved", {UpdateCheckOutcome::newerVersion, true, "1.1.0", "1.2.0", page}},
    };
    for (const Case& c : cases) EXPECT_EQ(checkOnce(QString::fromLatin1(c.path)), c.expected) << c.path;
}

TEST_F(UpdaterAgainstLocalFeed, UnreachableOrSlowFeedsFail) {
    // A port nobody listens on.
    QTcpServer closed;
    // Listening and then closing gives a port that was free a moment ago, so connecting to it is
    // refused.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close();
    results.clear();
    Updater::Options unreachable = options("/newer");
    unreachable.feedAddress = QUrl(QStringLiteral("http://127.0.0.1:%1/newer").arg(port));
    Updater updater(unreachable);
    updater.checkForUpdates();
    ASSERT_TRUE(waitUntil([&] { return !results.empty(); }));
    EXPECT_EQ(results.front().outcome, UpdateCheckOutcome::failed);

    // A feed that never answers fails once the overall timeout is over, or
    // the idle timeout when that comes first (long before the other).
    using Times = std::pair<std::chrono::milliseconds, std::chrono::milliseconds>;
    // In each pair the shorter timeout ends the check; the longer one, at 60 s, is far beyond the
    // 30 s wait.
    for (const auto& [overall, idle] : {Times{300ms, 60s}, Times{60s, 300ms}}) {
        results.clear();
        Updater::Options slow = options("/hang");
        slow.timeout = overall;
        slow.idleTimeout = idle;
        Updater waiting(slow);
        const int before = server.requests();
        waiting.checkForUpdates();
        // Checking: the request reaches the feed (which may have let it go
        // again by the time a busy test looks, once the 300 ms are over).
        EXPECT_TRUE(waitUntil([&] { return server.requests() == before + 1; }));
        ASSERT_TRUE(waitUntil([&] { return !results.empty(); }, 30s));
        EXPECT_EQ(results.front().outcome, UpdateCheckOutcome::failed);
        // No longer checking: the request was given up.
        EXPECT_TRUE(waitUntil([&] { return server.openRequests() == 0; }));
    }
}

// A feed dripped a byte every 100 ms never goes idle, yet the check ends at
// its overall deadline; a check the user asks for meanwhile joins it and gets
// the same answer. (With only an idle timeout it would run for 20 s: the
// bound, which holds however late a busy machine runs the timers.)
TEST_F(UpdaterAgainstLocalFeed, ADrippingFeedFailsAtTheOverallDeadline) {
    FeedServer::Answer drip;
    drip.body =
        QByteArray(R"({"version": "1.2.0", "downloadPage": "https://example.org/get"})").leftJustified(200, ' ');
    drip.dripInterval = 100ms;
    server.answer("/drip", drip);
    results.clear();
    Updater::Options dripping = options("/drip");
    dripping.firstScheduledCheck = 0ms;
    dripping.timeout = 1s;
    dripping.idleTimeout = 500ms;
    Updater updater(dripping);
    const auto started = std::chrono::steady_clock::now();
    updater.start();
    // The scheduled check, due at 0 ms, has reached the server before the manual check is asked
    // for.
    ASSERT_TRUE(waitUntil([&] { return server.openRequests() == 1; }));
    updater.checkForUpdates();
    ASSERT_TRUE(waitUntil([&] { return !results.empty(); }, 30s));
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    RecordProperty("dripping feed ended after ms", static_cast<int>(took.count()));
    // 15 s is far above the 1 s deadline but below the 20 s the drip takes, so passing shows the
    // deadline ended the check.
    EXPECT_LT(took, 15s);
    runEventLoop(100ms);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results.front().outcome, UpdateCheckOutcome::failed);
    EXPECT_TRUE(results.front().userInitiated);
    // The manual check opened no second request.
    EXPECT_EQ(server.requests(), 1);
    EXPECT_TRUE(waitUntil([&] { return server.openRequests() == 0; }));
}

// The 64 KiB cap holds on the bytes received, also for a chunked body over
// plain http that never ends: the check fails long before its timeout and
// memory stays flat.
TEST_F(UpdaterAgainstLocalFeed, AnEndlessChunkedFeedIsCutAtTheCap) {
    FeedServer::Answer endless;
    // 256 MiB on offer from the server.
    endless.endlessChunks = 256 * 1024 * 1024;
    server.answer("/endless", endless);
    results.clear();
    Updater::Options options = this->options("/endless");
    options.timeout = 8s;
    Updater updater(options);
    wraithly::test_support::MemoryGrowth growth;
    const auto started = std::chrono::steady_clock::now();
    updater.checkForUpdates();
    ASSERT_TRUE(waitUntil([&] { return !results.empty(); }, 30s));
    growth.stopSampling();
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    RecordProperty("endless feed growth MiB", static_cast<int>(growth.peakMiB()));
    RecordProperty("endless feed ended after ms", static_cast<int>(took.count()));
    EXPECT_EQ(results.front().outcome, UpdateCheckOutcome::failed);
    // 16 MiB is a small part of the 256 MiB offered, so the body cannot have been kept whole.
    EXPECT_LT(growth.peakMiB(), 16.0);
    // Finishing before the 8 s timeout shows the cap, not the timeout, ended the check.
    EXPECT_LT(took, options.timeout);
}

// A feed over https may redirect to another https address, never down to
// plain http, even on this machine.
TEST_F(UpdaterAgainstLocalFeed, AnHttpsFeedNeverRedirectsToPlainHttp) {
    QTemporaryDir folder;
    const auto credentials = makeLoopbackCertificate(folder.path());
    ASSERT_TRUE(credentials) << "openssl could not make a certificate";
    const QSslConfiguration original = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = original;
    trusting.addCaCertificate(credentials->first);
    // The updater's TLS connections use the default configuration, so adding the self-signed
    // certificate there lets it trust the local server; the original is put back at the end.
    QSslConfiguration::setDefaultConfiguration(trusting);

    FeedServer secure(credentials->first, credentials->second);
    const QByteArray feed = R"({"version": "1.2.0", "downloadPage": "https://example.org/get"})";
    secure.answer("/newer", {200, feed, {}, false, {}, 0});
    secure.answer("/to-https", {302, {}, "Location: " + secure.url("/newer").toEncoded() + "\r\n", false, {}, 0});
    // Points at the plain-http server, whose request count shows whether it was ever fetched.
    secure.answer("/to-http", {302, {}, "Location: " + server.url("/newer").toEncoded() + "\r\n", false, {}, 0});
    QUrl localhost = server.url("/newer");
    // Same plain-http feed under a loopback name, which is still refused after https.
    localhost.setHost(QStringLiteral("localhost"));
    secure.answer("/to-localhost", {302, {}, "Location: " + localhost.toEncoded() + "\r\n", false, {}, 0});

    struct Case {
        const char* path;
        UpdateCheckOutcome outcome;
    } cases[] = {
        {"/newer", UpdateCheckOutcome::newerVersion},
        {"/to-https", UpdateCheckOutcome::newerVersion},
        {"/to-http", UpdateCheckOutcome::failed},
        {"/to-localhost", UpdateCheckOutcome::failed},
    };
    const int plainRequests = server.requests();
    for (const Case& c : cases) {
        results.clear();
        Updater::Options options = this->options(c.path);
        options.feedAddress = secure.url(QString::fromLatin1(c.path));
        Updater updater(options);
        updater.checkForUpdates();
        ASSERT_TRUE(waitUntil([&] { return !results.empty(); }, 30s)) << c.path;
        EXPECT_EQ(results.front().outcome, c.outcome) << c.path;
    }
    EXPECT_EQ(server.requests(), plainRequests) << "the plain http feed was never fetched";
    QSslConfiguration::setDefaultConfiguration(original);
}

// The result is checked straight after the call with no event loop run, so the refusal is reported
// before checkForUpdates returns, marked as asked for by the user.
TEST_F(UpdaterAgainstLocalFeed, RefusesPlainHttpFeedsElsewhereWithoutAsking) {
    results.clear();
    Updater::Options remote = options("/newer");
    remote.feedAddress = QUrl(QStringLiteral("http://example.org/feed.json"));
    Updater updater(remote);
    updater.checkForUpdates();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results.front().outcome, UpdateCheckOutcome::failed);
    EXPECT_TRUE(results.front().userInitiated);
}

// Scheduled checks are reported as not user-initiated. With the first check at 50 ms and one every
// 150 ms, three results come after about 350 ms once started.
TEST_F(UpdaterAgainstLocalFeed, ChecksOnAScheduleOnceStarted) {
    results.clear();
    Updater::Options scheduled = options("/newer");
    scheduled.firstScheduledCheck = 50ms;
    scheduled.checkInterval = 150ms;
    Updater updater(scheduled);
    runEventLoop(200ms);
    EXPECT_TRUE(results.empty()) << "nothing before start";
    EXPECT_EQ(server.requests(), 0);

    updater.start();
    // A second start must not add a second schedule.
    updater.start();
    EXPECT_TRUE(updater.isStarted());
    ASSERT_TRUE(waitUntil([&] { return results.size() >= 3; }, 30s));
    for (const UpdateCheckResult& r : results) {
        EXPECT_EQ(r.outcome, UpdateCheckOutcome::newerVersion);
        EXPECT_FALSE(r.userInitiated);
    }
}

// The scheduled check hangs until its 400 ms timeout; the manual check asked for meanwhile shares
// it. There is one request and one result, and that result is marked as asked for by the user.
TEST_F(UpdaterAgainstLocalFeed, AManualCheckDuringAScheduledOneJoinsIt) {
    server.answer("/slow", {200, {}, {}, true});
    results.clear();
    Updater::Options slow = options("/slow");
    slow.firstScheduledCheck = 0ms;
    slow.timeout = 400ms;
    Updater updater(slow);
    updater.start();
    ASSERT_TRUE(waitUntil([&] { return server.openRequests() == 1; }));
    updater.checkForUpdates();
    ASSERT_TRUE(waitUntil([&] { return !results.empty(); }, 30s));
    runEventLoop(100ms);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results.front().userInitiated);
    EXPECT_EQ(server.requests(), 1);
}

// The updater is destroyed while its request hangs; no result may be reported afterwards.
TEST_F(UpdaterAgainstLocalFeed, DestroyingTheUpdaterMidCheckReportsNothing) {
    results.clear();
    {
        Updater updater(options("/hang"));
        updater.checkForUpdates();
        ASSERT_TRUE(waitUntil([&] { return server.requests() == 1; }));
    }
    runEventLoop(200ms);
    EXPECT_TRUE(results.empty());
}

}  // namespace
}  // namespace wraithly
