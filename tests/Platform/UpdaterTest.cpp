// The update check: when scheduled checks are off, reading the version feed,
// and checks against a feed served on 127.0.0.1.
#include <gtest/gtest.h>

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <map>
#include <memory>
#include <string>

#include "Clients/Live/ScheduledUpdateCheck.hpp"
#include "Platform/Updater.hpp"
#include "Platform/VersionFeed.hpp"
#include "Platform/X11TestSupport.hpp"

namespace wraithly {
namespace {

using namespace std::chrono_literals;
using testing::runEventLoop;
using testing::waitUntil;

TEST(ScheduledUpdateCheck, EnvironmentRules) {
    using Environment = std::map<std::string, std::string>;
    struct Case {
        Environment environment;
        bool disabled;
    };
    const Case cases[] = {
        {{}, false},
        {{{"PATH", "/usr/bin"}}, false},
        {{{"XCTestConfigurationFilePath", ""}}, true},
        {{{"XCTestConfigurationFilePath", "/tmp/x"}}, true},
        {{{"XCInjectBundleInto", ""}}, true},
        {{{"WRAITHLY_DISABLE_SCHEDULED_UPDATES", "1"}}, true},
        {{{"WRAITHLY_DISABLE_SCHEDULED_UPDATES", "0"}}, false},
        {{{"WRAITHLY_DISABLE_SCHEDULED_UPDATES", ""}}, false},
        {{{"WRAITHLY_DISABLE_SCHEDULED_UPDATES", "01"}}, false},
        {{{"WRAITHLY_DISABLE_SCHEDULED_UPDATES", "true"}}, false},
        {{{"WRAITHLY_DISABLE_SCHEDULED_UPDATES", "yes"}}, false},
        {{{"WRAITHLY_DISABLE_SCHEDULED_UPDATES", " 1"}}, false},
        {{{"WRAITHLY_DISABLE_SCHEDULED_UPDATES", "1 "}}, false},
        {{{"wraithly_disable_scheduled_updates", "1"}}, false},
        {{{"WRAITHLY_DISABLE_SCHEDULED_UPDATES", "0"}, {"XCInjectBundleInto", "x"}}, true},
    };
    for (const Case& c : cases) {
        const bool disabled = isScheduledUpdateCheckDisabled([&](std::string_view name) -> std::optional<std::string> {
            const auto it = c.environment.find(std::string(name));
            if (it == c.environment.end()) return std::nullopt;
            return it->second;
        });
        std::string description;
        for (const auto& [name, value] : c.environment) description += name + "=\"" + value + "\" ";
        EXPECT_EQ(disabled, c.disabled) << description;
    }
}

TEST(ScheduledUpdateCheck, ReadsTheProcessEnvironment) {
    unsetenv("XCTestConfigurationFilePath");
    unsetenv("XCInjectBundleInto");
    setenv("WRAITHLY_DISABLE_SCHEDULED_UPDATES", "1", 1);
    EXPECT_TRUE(isScheduledUpdateCheckDisabled());
    setenv("WRAITHLY_DISABLE_SCHEDULED_UPDATES", "0", 1);
    EXPECT_FALSE(isScheduledUpdateCheckDisabled());
    unsetenv("WRAITHLY_DISABLE_SCHEDULED_UPDATES");
}

TEST(VersionFeed, VersionNumbersCompareNumerically) {
    const auto v = [](const char* text) { return *parseVersionNumber(text); };
    EXPECT_LT(compareVersions(v("1.9"), v("1.10")), 0);
    EXPECT_GT(compareVersions(v("2.0"), v("1.99.99")), 0);
    EXPECT_EQ(compareVersions(v("1.2"), v("1.2.0")), 0);
    EXPECT_EQ(compareVersions(v("1.02"), v("1.2")), 0);
    EXPECT_LT(compareVersions(v("1.2"), v("1.2.1")), 0);
    EXPECT_EQ(compareVersions(v("0"), v("0.0.0")), 0);
    for (const char* bad : {"", ".", "1.", ".1", "1..2", "v1.2", "1.2-beta", "1.2 ", " 1", "-1", "1.+2", "1234567890"})
        EXPECT_FALSE(parseVersionNumber(bad)) << '"' << bad << '"';
    EXPECT_EQ(parseVersionNumber("999999999.0"), (std::vector<std::uint32_t>{999999999, 0}));
}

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

// A small HTTP server on 127.0.0.1: each path answers with a fixed status
// and body; a path marked "hang" never answers.
class FeedServer {
public:
    struct Answer {
        int status = 200;
        QByteArray body;
        QByteArray extraHeaders;
        bool hang = false;
    };

    FeedServer() {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { serve(socket); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    void answer(const QString& path, Answer answer) { answers_[path] = std::move(answer); }
    QUrl url(const QString& path) const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path));
    }
    int requests() const { return requests_; }

private:
    void serve(QTcpSocket* socket) {
        QByteArray& buffer = buffers_[socket];
        buffer += socket->readAll();
        if (!buffer.contains("\r\n\r\n")) return;
        const QList<QByteArray> requestLine = buffer.left(buffer.indexOf("\r\n")).split(' ');
        buffers_.erase(socket);
        ++requests_;
        const QString path = requestLine.size() > 1 ? QString::fromLatin1(requestLine[1]) : QString();
        const auto it = answers_.find(path);
        const Answer answer = it == answers_.end() ? Answer{404, "missing", {}, false} : it->second;
        if (answer.hang) return;
        QByteArray response = "HTTP/1.1 " + QByteArray::number(answer.status) + " Whatever\r\n";
        response += "Content-Type: application/json\r\nConnection: close\r\n";
        response += answer.extraHeaders;
        response += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n\r\n" + answer.body;
        socket->write(response);
        socket->disconnectFromHost();
    }

    QTcpServer server_;
    std::map<QString, Answer> answers_;
    std::map<QTcpSocket*, QByteArray> buffers_;
    int requests_ = 0;
};

class UpdaterAgainstLocalFeed : public ::testing::Test {
protected:
    testing::ScopedApplication application;

    void SetUp() override {
        server.answer("/newer", {200, R"({"version": "1.2.0", "downloadPage": "https://example.org/get"})", {}, false});
        server.answer("/same", {200, R"({"version": "1.1", "downloadPage": "https://example.org/get"})", {}, false});
        server.answer("/older", {200, R"({"version": "1.0.9", "downloadPage": "https://example.org/get"})", {}, false});
        server.answer("/malformed", {200, R"({"version": "1.2.0", "downloadPage": )", {}, false});
        server.answer("/error", {500, R"({"version": "9.0", "downloadPage": "https://example.org/get"})", {}, false});
        server.answer("/huge", {200, QByteArray(200 * 1024, ' ') + "{}", {}, false});
        server.answer("/hang", {200, {}, {}, true});
        server.answer("/elsewhere", {302, {}, "Location: http://example.org/feed.json\r\n", false});
        server.answer("/moved", {301, {}, "Location: /newer\r\n", false});
    }

    Updater::Options options(const QString& path) {
        Updater::Options result;
        result.feedAddress = server.url(path);
        result.currentVersion = QStringLiteral("1.1.0");
        result.timeout = 2s;
        result.present = [this](const UpdateCheckResult& r) { results.push_back(r); };
        return result;
    }

    UpdateCheckResult checkOnce(const QString& path) {
        results.clear();
        Updater updater(options(path));
        updater.checkForUpdates();
        EXPECT_TRUE(waitUntil([&] { return !results.empty(); }, 5s)) << path.toStdString();
        return results.empty() ? UpdateCheckResult{} : results.front();
    }

    FeedServer server;
    std::vector<UpdateCheckResult> results;
};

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

    // A feed that never answers fails once the timeout is over.
    results.clear();
    Updater::Options slow = options("/hang");
    slow.timeout = 300ms;
    Updater waiting(slow);
    waiting.checkForUpdates();
    EXPECT_TRUE(waiting.isChecking());
    ASSERT_TRUE(waitUntil([&] { return !results.empty(); }, 5s));
    EXPECT_EQ(results.front().outcome, UpdateCheckOutcome::failed);
    EXPECT_FALSE(waiting.isChecking());
}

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
    updater.start();
    EXPECT_TRUE(updater.isStarted());
    ASSERT_TRUE(waitUntil([&] { return results.size() >= 3; }, 5s));
    for (const UpdateCheckResult& r : results) {
        EXPECT_EQ(r.outcome, UpdateCheckOutcome::newerVersion);
        EXPECT_FALSE(r.userInitiated);
    }
}

TEST_F(UpdaterAgainstLocalFeed, AManualCheckDuringAScheduledOneJoinsIt) {
    server.answer("/slow", {200, {}, {}, true});
    results.clear();
    Updater::Options slow = options("/slow");
    slow.firstScheduledCheck = 0ms;
    slow.timeout = 400ms;
    Updater updater(slow);
    updater.start();
    ASSERT_TRUE(waitUntil([&] { return updater.isChecking(); }));
    updater.checkForUpdates();
    ASSERT_TRUE(waitUntil([&] { return !results.empty(); }, 5s));
    runEventLoop(100ms);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results.front().userInitiated);
    EXPECT_EQ(server.requests(), 1);
}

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
