#include "Beaconry/UploadSession.hpp"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace beaconry {

namespace {

// Failures below HTTP: the connection (refused, closed, timed out, cancelled,
// TLS), the proxy, or an answer that breaks the protocol. Qt also reports
// error codes for many status codes (400 and above, a redirect without a
// target); those still carry a real answer.
bool isTransportError(QNetworkReply::NetworkError error) {
    const int code = static_cast<int>(error);
    return (code >= 1 && code <= 199) || error == QNetworkReply::ProtocolFailure;
}

}  // namespace

UploadSession::UploadSession(SessionConfiguration configuration)
    : configuration_(configuration), context_(std::make_unique<QObject>()) {}

UploadSession::~UploadSession() {
    context_.reset();
    for (auto& [id, running] : running_) {
        running.reply->disconnect();
        running.reply->abort();
    }
}

UploadSession::SendID UploadSession::send(const QUrl& url, const QByteArray& body, Completion completion) {
    if (!manager_) {
        manager_ = std::make_unique<QNetworkAccessManager>();
        manager_->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
        manager_->setStrictTransportSecurityEnabled(false);
    }

    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setTransferTimeout(static_cast<int>(configuration_.idleTimeout.count()));

    const SendID id = nextID_++;
    QNetworkReply* reply = manager_->post(request, body);
    running_.emplace(id, Running{reply, std::move(completion), std::nullopt});
    // The answer's body is never wanted: Qt keeps at most this much of it
    // waiting, and what arrives is dropped.
    reply->setReadBufferSize(readBufferBytes);

    auto* deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    QObject::connect(deadline, &QTimer::timeout, reply, &QNetworkReply::abort);
    deadline->start(configuration_.requestTimeout);

    QObject::connect(reply, &QNetworkReply::metaDataChanged, context_.get(), [this, id] { headersArrived(id); });
    QObject::connect(reply, &QNetworkReply::readyRead, context_.get(),
                     [reply] { reply->skip(reply->bytesAvailable()); });
    QObject::connect(reply, &QNetworkReply::finished, context_.get(), [this, id] { finished(id); });
    return id;
}

void UploadSession::headersArrived(SendID id) {
    const auto found = running_.find(id);
    if (found == running_.end()) return;
    QNetworkReply* reply = found->second.reply;
    const QVariant code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!code.isValid()) return;
    // A redirect that Qt may still follow is not the final answer; one it
    // refuses or cannot follow ends the reply at once.
    const int status = code.toInt();
    if (status >= 300 && status < 400 && reply->hasRawHeader("Location")) return;
    // The status is all that is read: end the transfer instead of receiving the body.
    found->second.status = status;
    reply->abort();
}

void UploadSession::cancel(SendID id) {
    const auto found = running_.find(id);
    if (found != running_.end()) found->second.reply->abort();
}

void UploadSession::finished(SendID id) {
    const auto found = running_.find(id);
    if (found == running_.end()) return;
    QNetworkReply* reply = found->second.reply;
    Completion completion = std::move(found->second.completion);
    std::optional<int> status = found->second.status;
    running_.erase(found);

    const QVariant code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status && code.isValid() && !isTransportError(reply->error())) status = code.toInt();
    reply->disconnect(context_.get());
    reply->deleteLater();

    // Reported from the event loop, never from inside `send` or `cancel`.
    QMetaObject::invokeMethod(
        context_.get(), [completion = std::move(completion), status] { completion(status); }, Qt::QueuedConnection);
}

}  // namespace beaconry
