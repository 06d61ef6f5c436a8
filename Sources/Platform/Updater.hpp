#pragma once

#include <QPointer>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

namespace wraithly {

// The address of the version feed this build checks (set at build time).
QUrl defaultUpdateFeedAddress();
// This build's version ("1.0.0").
QString currentApplicationVersion();

enum class UpdateCheckOutcome {
    newerVersion,  // the feed names a newer version
    current,       // the feed's version is not newer than ours
    failed,        // the feed could not be fetched or read
};

struct UpdateCheckResult {
    UpdateCheckOutcome outcome = UpdateCheckOutcome::failed;
    // Asked for by the user rather than by the schedule.
    bool userInitiated = false;
    QString currentVersion;
    // The feed's version (newerVersion, current).
    QString latestVersion;
    // Where to get the newer version (newerVersion).
    QUrl downloadPage;

    bool operator==(const UpdateCheckResult&) const = default;
};

// Checks a version feed over HTTPS (plain http only to this machine, and
// never after a redirect from https) and hands each result to a presenter. It never downloads or runs anything but
// the feed. Once started it checks on a schedule (a first check shortly after
// start, then at every interval); checkForUpdates() checks at once. One check
// runs at a time: a request while one is running joins it (and makes it
// user-initiated when the request is). Lives on the thread of a Qt event loop.
class Updater {
public:
    using Presenter = std::function<void(const UpdateCheckResult&)>;

    struct Options {
        QUrl feedAddress = defaultUpdateFeedAddress();
        QString currentVersion = currentApplicationVersion();
        std::chrono::milliseconds firstScheduledCheck = std::chrono::minutes(1);
        std::chrono::milliseconds checkInterval = std::chrono::hours(24);
        // Longest time a fetch may take, from the request to the last byte,
        // however the bytes trickle in.
        std::chrono::milliseconds timeout = std::chrono::seconds(30);
        // A fetch also fails when no byte has moved for this long.
        std::chrono::milliseconds idleTimeout = std::chrono::seconds(10);
        // Hears every result; none: results are dropped.
        Presenter present;
    };

    explicit Updater(Options options);
    ~Updater();
    Updater(const Updater&) = delete;
    Updater& operator=(const Updater&) = delete;

    // Starts the schedule; later calls change nothing.
    void start();
    bool isStarted() const { return started_; }

    // A user-initiated check, now.
    void checkForUpdates();

private:
    void check(bool userInitiated);
    void finish(UpdateCheckResult result);
    void replyFinished();
    // Takes what has arrived of the feed; a feed larger than the cap fails.
    void readArrived();

    Options options_;
    std::unique_ptr<QNetworkAccessManager> network_;
    std::unique_ptr<QTimer> schedule_;
    // Ends the running fetch at its overall deadline.
    std::unique_ptr<QTimer> deadline_;
    QPointer<QNetworkReply> reply_;
    // The bytes of the feed received so far (never more than the cap and one read).
    QByteArray body_;
    bool tooLarge_ = false;
    bool started_ = false;
    bool userInitiated_ = false;
};

}  // namespace wraithly
