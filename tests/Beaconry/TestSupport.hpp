#pragma once

#include <memory>
#include <optional>
#include <ostream>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QUuid>

#include "Beaconry/Beaconry.hpp"
#include "HttpTestServer.hpp"

// Readable test failures.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace beaconry {
inline void PrintTo(const AnalyticsValue& value, std::ostream* out) {
    switch (value.kind()) {
    case AnalyticsValue::Kind::string: *out << "string(\"" << value.stringValue()->toStdString() << "\")"; break;
    case AnalyticsValue::Kind::number: *out << "number(" << *value.numberValue() << ")"; break;
    case AnalyticsValue::Kind::boolean: *out << "boolean(" << (*value.booleanValue() ? "true" : "false") << ")"; break;
    }
}
}  // namespace beaconry

namespace beaconry::test_support {

inline const QUuid appID{QStringLiteral("E621E1F8-C36C-495A-93FC-0C247A3E6E5F")};
inline const QUuid otherAppID{QStringLiteral("0F5C7A3B-1D2E-4F60-8A9B-C0D1E2F30415")};

// The n-th event identifier of a deterministic client: 00000000-0000-4000-8000-<n>.
inline QUuid eventID(int n) {
    return QUuid(QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')));
}

// A client whose events are predictable: numbered identifiers, a clock that
// starts at 1700000000000.5 ms and moves 1 ms per event, a fixed one-entry
// context, tokens in memory, and a periodic flush too slow to interfere.
struct DeterministicClient {
    std::shared_ptr<InMemoryUserDefaults> defaults = std::make_shared<InMemoryUserDefaults>();
    int nextID = 1;
    double clock = 1700000000000.5;
    AnalyticsDictionary context{{QStringLiteral("osName"), AnalyticsValue::string(QStringLiteral("Linux"))}};
    std::unique_ptr<Beaconry> client;

    explicit DeterministicClient(std::chrono::milliseconds batchWindow = std::chrono::hours(1),
                                 SessionConfiguration session = {}) {
        Beaconry::Options options;
        options.identityStore = std::make_shared<UserDefaultsInstallationIdentityStore>(
            defaults, [] { return std::optional<QString>(QString(64, QLatin1Char('a'))); });
        options.makeEventID = [this] { return eventID(nextID++); };
        options.now = [this] { return clock++; };
        options.sampleContext = [this](const std::optional<QString>&) { return context; };
        options.batchWindow = batchWindow;
        options.session = session;
        client = std::make_unique<Beaconry>(std::move(options));
    }

    Beaconry* operator->() const { return client.get(); }
    Beaconry& operator*() const { return *client; }

    // Starts against `base` with collection on and test mode off.
    void start(const QUrl& base, const QUuid& id = appID) {
        client->start(base, id, std::nullopt, TestMode::production, true);
    }
};

// Calls flush() and runs the event loop until its completion has run.
inline bool flushAndWait(Beaconry& client,
                         std::chrono::milliseconds deadline = wraithly::test_support::defaultDeadline) {
    bool done = false;
    client.flush([&done] { done = true; });
    return waitUntil([&] { return done; }, deadline);
}

// The names of the queued events, oldest first.
inline std::vector<QString> queuedNames(const Beaconry& client) {
    std::vector<QString> names;
    for (const auto& event : client.events()) names.push_back(event.name);
    return names;
}

// The events array of an uploaded body.
inline QJsonArray uploadedEvents(const ReceivedRequest& request) {
    return QJsonDocument::fromJson(request.body).object().value(QStringLiteral("events")).toArray();
}

inline AnalyticsDictionary payloadOf(std::initializer_list<std::pair<const QString, AnalyticsValue>> entries) {
    return AnalyticsDictionary(entries);
}

// Runs the tests of this executable that `testFilter` names in a child process
// with `environment`; returns whether they passed.
inline bool passesInChildProcess(const QString& testFilter, const QProcessEnvironment& environment) {
    QProcess child;
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + testFilter});
    if (!child.waitForFinished(30000)) return false;
    return child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
}

// Runs one test of this executable in a child process that makes a plain
// QCoreApplication; returns whether it passed.
inline bool passesInCoreApplication(const QString& testName) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("BEACONRY_TEST_CORE_APPLICATION"), QStringLiteral("1"));
    return passesInChildProcess(testName, environment);
}

inline bool isCoreApplicationRun() {
    return qEnvironmentVariable("BEACONRY_TEST_CORE_APPLICATION") == QStringLiteral("1");
}

}  // namespace beaconry::test_support
