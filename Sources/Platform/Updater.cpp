/*
 * Fetches a small JSON version feed with Qt networking and reports whether it names a newer
 * version than this build. Two single-shot timers drive it: schedule_ fires the periodic check and
 * re-arms itself, and deadline_ aborts a fetch that runs too long. check() builds the request and
 * wires up the reply's signals. readArrived() gathers the body under a size cap, replyFinished()
 * turns the finished reply into a result, and finish() hands that result to the presenter. reply_
 * is set only while a fetch runs, which is how an overlapping check is merged into the running
 * one.
 */
#include "Platform/Updater.hpp"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <memory>
#include <utility>

#include "Platform/VersionFeed.hpp"

#ifndef WRAITHLY_UPDATE_FEED_URL
// Used only when the build supplies no feed address of its own.
#define WRAITHLY_UPDATE_FEED_URL "https://updates.wraithly.invalid/feed.json"
#endif
#ifndef WRAITHLY_CURRENT_VERSION
// Likewise for the version; "0" parses as a version number, so checks still run.
#define WRAITHLY_CURRENT_VERSION "0"
#endif

namespace wraithly {

namespace {

// A feed is a few hundred bytes; anything much larger is not one. The reply
// holds at most readBufferSize bytes that have not been taken yet, so the cap
// holds on the bytes actually received, whatever the transfer coding.
constexpr qint64 largestFeedSize = 64 * 1024;
constexpr qint64 readBufferSize = 16 * 1024;
constexpr int largestRedirectCount = 5;

// Converting to UTF-8 gives the parser bytes, and any non-ASCII character then fails as a
// non-digit.
std::optional<std::vector<std::uint32_t>> versionNumber(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return parseVersionNumber(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

}  // namespace

QUrl defaultUpdateFeedAddress() { return QUrl(QStringLiteral(WRAITHLY_UPDATE_FEED_URL)); }

QString currentApplicationVersion() { return QStringLiteral(WRAITHLY_CURRENT_VERSION); }

Updater::Updater(Options options)
    : options_(std::move(options)),
      network_(std::make_unique<QNetworkAccessManager>()),
      schedule_(std::make_unique<QTimer>()),
      deadline_(std::make_unique<QTimer>()) {
    deadline_->setSingleShot(true);
    deadline_->setTimerType(Qt::PreciseTimer);
    // Aborting makes the reply finish with an error, so replyFinished() reports a failed check.
    QObject::connect(deadline_.get(), &QTimer::timeout, deadline_.get(), [this] {
        if (reply_) reply_->abort();
    });
    schedule_->setSingleShot(true);
    QObject::connect(schedule_.get(), &QTimer::timeout, schedule_.get(), [this] {
        // The timer is re-armed before checking, so the next check comes one interval after this
        // one started, whether or not this one is still running.
        schedule_->start(options_.checkInterval);
        check(false);
    });
}

Updater::~Updater() {
    deadline_->stop();
    if (reply_) {
        // The reply is disconnected first because abort() emits finished, and the connected
        // handler would otherwise run replyFinished() on an object being destroyed.
        QObject::disconnect(reply_.data(), nullptr, nullptr, nullptr);
        reply_->abort();
        delete reply_.data();
    }
}

void Updater::start() {
    if (started_) return;
    started_ = true;
    schedule_->start(options_.firstScheduledCheck);
}

void Updater::checkForUpdates() { check(true); }

void Updater::check(bool userInitiated) {
    if (reply_) {
        // A running check absorbs this one. A user request upgrades it, so its result is presented
        // as user-initiated.
        userInitiated_ = userInitiated_ || userInitiated;
        return;
    }
    userInitiated_ = userInitiated;
    // When the address may not be fetched or the current version does not parse, the check fails
    // at once, and the presenter is called before check() returns.
    if (!isAllowedFeedAddress(options_.feedAddress) || !versionNumber(options_.currentVersion)) {
        finish({UpdateCheckOutcome::failed, userInitiated_, options_.currentVersion, {}, {}});
        return;
    }

    QNetworkRequest request(options_.feedAddress);
    request.setTransferTimeout(static_cast<int>(options_.idleTimeout.count()));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(largestRedirectCount);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Wraithly/") + options_.currentVersion);
    request.setRawHeader("Accept", "application/json");

    body_.clear();
    tooLarge_ = false;
    QNetworkReply* reply = network_->get(request);
    reply_ = reply;
    // This bounds the bytes Qt holds unread, so the size cap in readArrived() applies to what is
    // actually received.
    reply->setReadBufferSize(readBufferSize);
    deadline_->start(options_.timeout);
    // A redirect must lead to an address we would fetch in the first place,
    // and never from https to plain http (not even on this machine).
    auto secure = std::make_shared<bool>(options_.feedAddress.scheme() == QStringLiteral("https"));
    // secure records the scheme of the latest hop. Once any hop is https, a later http target is
    // refused even on this machine: a chain from local http to https and back to local http is
    // aborted at the second redirect.
    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply, secure](const QUrl& target) {
        const bool targetSecure = target.scheme() == QStringLiteral("https");
        if (isAllowedFeedAddress(target) && (targetSecure || !*secure)) {
            *secure = targetSecure;
            Q_EMIT reply->redirectAllowed();
        } else {
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [this] { readArrived(); });
    QObject::connect(reply, &QNetworkReply::finished, reply, [this] { replyFinished(); });
}

void Updater::readArrived() {
    if (!reply_ || tooLarge_) return;
    // At most one byte past the cap is read. For example, with 65,000 bytes held, up to 537 more
    // are read, and reaching 65,537 marks the feed too large.
    body_ += reply_->read(largestFeedSize + 1 - body_.size());
    if (body_.size() > largestFeedSize) {
        tooLarge_ = true;
        body_.clear();
        reply_->abort();
    }
}

void Updater::replyFinished() {
    if (!reply_) return;
    // Takes any bytes still buffered before the reply is released.
    readArrived();
    QNetworkReply* reply = reply_.data();
    // reply_ is cleared before finish() so the presenter may start another check. The reply is
    // deleted later because it is still emitting the signal that led here.
    reply_.clear();
    deadline_->stop();
    reply->deleteLater();
    const QByteArray body = std::exchange(body_, {});

    UpdateCheckResult result{UpdateCheckOutcome::failed, userInitiated_, options_.currentVersion, {}, {}};
    // Without an HTTP status the attribute converts to 0, which fails the 2xx test.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() == QNetworkReply::NoError && !tooLarge_ && status >= 200 && status < 300) {
        const auto feed = parseVersionFeed(body);
        const auto latest = feed ? versionNumber(feed->version) : std::nullopt;
        const auto current = versionNumber(options_.currentVersion);
        if (feed && latest && current) {
            result.latestVersion = feed->version;
            // The comparison is numeric: a feed version of 1.10 against a current 1.9 compares
            // [1,10] with [1,9] and gives newerVersion. A feed version equal to or older than ours
            // gives current.
            if (compareVersions(*latest, *current) > 0) {
                result.outcome = UpdateCheckOutcome::newerVersion;
                result.downloadPage = feed->downloadPage;
            } else {
                result.outcome = UpdateCheckOutcome::current;
            }
        }
    }
    finish(std::move(result));
}

void Updater::finish(UpdateCheckResult result) {
    userInitiated_ = false;
    if (options_.present) options_.present(result);
}

}  // namespace wraithly
