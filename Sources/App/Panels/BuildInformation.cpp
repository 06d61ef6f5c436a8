/*
 * Parses the build's JSON information once and keeps the result for the process.
 */
#include "App/Panels/BuildInformation.hpp"

#include <QJsonDocument>
#include <QJsonObject>

namespace wraithly {

QVariantMap BuildInformation::parse(const char* json) {
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(json));
    if (!document.isObject()) return {};
    return document.object().toVariantMap();
}

const QVariantMap& BuildInformation::dictionary() {
    // A function-local static, so parse runs only once, on the first call.
    static const QVariantMap dictionary = parse(json());
    return dictionary;
}

}  // namespace wraithly
