/*
 * Turns events and batches into the JSON bytes of an upload. A batch is built from three parts: a
 * head holding the item id, the optional audience token, the events key and an opening bracket;
 * then the already-encoded events joined by commas; then a closing tail. Because events are
 * encoded separately, they can be reused, and encodedBatchSize can give a batch's exact length by
 * following the same steps as encodeBatch without building the text.
 */
#include "Beaconry/WireFormat.hpp"

#include "Beaconry/JsonWriter.hpp"

namespace beaconry {

namespace {

// Everything of a batch up to the opening bracket of its event list.
QByteArray batchHead(const QString& itemId, const std::optional<QString>& audienceToken) {
    JsonWriter writer;
    writer.beginObject();
    writer.key(QStringLiteral("itemId"));
    writer.string(itemId);
    if (audienceToken) {
        writer.key(QStringLiteral("audienceToken"));
        writer.string(*audienceToken);
    }
    writer.key(QStringLiteral("events"));
    // Only strings are written, so finish() has a value to take; the object is deliberately left
    // open after the events key.
    QByteArray head = *writer.finish();
    head.append('[');
    return head;
}

// Closes the event array and the batch object that batchHead leaves open.
constexpr char batchTail[] = "]}";

}  // namespace

std::optional<QByteArray> encodePayload(const AnalyticsDictionary& payload) {
    JsonWriter writer;
    writer.dictionary(payload);
    return writer.finish();
}

std::optional<QByteArray> encodeEvent(const Event& event) {
    JsonWriter writer;
    writer.beginObject();
    writer.key(QStringLiteral("id"));
    writer.string(event.id.toString(QUuid::WithoutBraces).toUpper());
    writer.key(QStringLiteral("name"));
    writer.string(event.name);
    writer.key(QStringLiteral("timestamp"));
    writer.number(event.timestamp);
    writer.key(QStringLiteral("payload"));
    writer.dictionary(event.payload);
    writer.key(QStringLiteral("context"));
    writer.dictionary(event.context);
    writer.key(QStringLiteral("testMode"));
    writer.boolean(event.testMode);
    writer.endObject();
    // None when a non-finite number in the timestamp, payload or context made the writer fail.
    return writer.finish();
}

QByteArray encodeBatch(const QString& itemId, const std::optional<QString>& audienceToken,
                       const std::vector<QByteArray>& encodedEvents) {
    QByteArray out = batchHead(itemId, audienceToken);
    for (std::size_t i = 0; i < encodedEvents.size(); ++i) {
        // Commas go only between events, so an empty list gives an empty array.
        if (i > 0) out.append(',');
        out.append(encodedEvents[i]);
    }
    out.append(batchTail);
    return out;
}

qsizetype encodedBatchSize(const QString& itemId, const std::optional<QString>& audienceToken,
                           const std::vector<QByteArray>& encodedEvents, std::size_t count) {
    // sizeof counts the terminating zero, so one is taken off and the tail adds two bytes.
    qsizetype size = batchHead(itemId, audienceToken).size() + qsizetype(sizeof batchTail - 1);
    // Example: events of 10 and 12 bytes with count 2 add 10 + 12 + 1 comma = 23 to head and tail.
    // A count past the vector's end is clipped to its size.
    for (std::size_t i = 0; i < count && i < encodedEvents.size(); ++i) {
        size += encodedEvents[i].size() + (i > 0 ? 1 : 0);
    }
    return size;
}

std::optional<QByteArray> encodeBatch(const Batch& batch) {
    std::vector<QByteArray> events;
    events.reserve(batch.events.size());
    for (const Event& event : batch.events) {
        auto encoded = encodeEvent(event);
        // One event that cannot be encoded fails the whole batch.
        if (!encoded) return std::nullopt;
        events.push_back(std::move(*encoded));
    }
    return encodeBatch(batch.itemId, batch.audienceToken, events);
}

}  // namespace beaconry
