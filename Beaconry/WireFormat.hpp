#pragma once

#include <optional>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QUuid>

#include "Beaconry/AnalyticsValue.hpp"

namespace beaconry {

// One queued event, as uploaded inside a batch.
struct Event {
    QUuid id;                     // written as uppercase 8-4-4-4-12 text
    QString name;                 // 1 to 64 characters of A-Z, a-z, 0-9, "-", ".", "_"
    double timestamp = 0;         // milliseconds since 1970-01-01 00:00 UTC, with fraction
    AnalyticsDictionary payload;  // at most 20 entries
    AnalyticsDictionary context;  // the device context at tracking time
    bool testMode = false;
};

// The body of one upload.
struct Batch {
    QString itemId;                        // the application identifier, lowercase UUID text
    std::optional<QString> audienceToken;  // left out of the JSON entirely when none
    std::vector<Event> events;             // oldest first
};

// The JSON texts. Each fails (none) when a number inside is not finite.
std::optional<QByteArray> encodePayload(const AnalyticsDictionary& payload);
std::optional<QByteArray> encodeEvent(const Event& event);
std::optional<QByteArray> encodeBatch(const Batch& batch);
// The batch from events that are already encoded, in order.
QByteArray encodeBatch(const QString& itemId, const std::optional<QString>& audienceToken,
                       const std::vector<QByteArray>& encodedEvents);
// The exact length of that text, without building it.
qsizetype encodedBatchSize(const QString& itemId, const std::optional<QString>& audienceToken,
                           const std::vector<QByteArray>& encodedEvents, std::size_t count);

}  // namespace beaconry
