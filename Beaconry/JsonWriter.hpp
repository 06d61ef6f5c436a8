#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

#include "Beaconry/AnalyticsValue.hpp"

namespace beaconry {

// A compact JSON writer whose output bytes are exactly what is sent and
// measured: no spaces or line breaks between tokens, strings as UTF-8 with
// "/" escaped, numbers in their shortest text that reads back as the same
// 64-bit value. A number that is not finite makes the whole document fail.
//
// Objects and arrays are written by the caller in order:
//     writer.beginObject(); writer.key("a"); writer.number(1); writer.endObject();
// `finish()` returns the bytes, or none when any value could not be written.
class JsonWriter {
public:
    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    void key(const QString& name);

    void string(const QString& value);
    void number(double value);
    void boolean(bool value);
    void value(const AnalyticsValue& value);
    void dictionary(const AnalyticsDictionary& dictionary);

    // Appends an already encoded JSON value.
    void raw(const QByteArray& json);

    bool failed() const { return failed_; }
    std::optional<QByteArray> finish() const;

private:
    void separate();

    QByteArray out_;
    bool needsComma_ = false;
    bool failed_ = false;
};

}  // namespace beaconry
