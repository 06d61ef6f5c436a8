/*
 * Builds compact JSON bytes in one buffer. separate inserts the comma before every value except
 * the first in a container and the one after a key. A value that cannot be written sets failed_,
 * and finish then returns none instead of the partial bytes.
 */
#include "Beaconry/JsonWriter.hpp"

#include <charconv>
#include <cmath>

namespace beaconry {

namespace {

void appendEscaped(QByteArray& out, const QString& text) {
    static constexpr char hex[] = "0123456789abcdef";
    const QByteArray utf8 = text.toUtf8();
    out.append('"');
    // Escaping works on UTF-8 bytes. Bytes of 0x80 and above are copied unchanged, so multi-byte
    // characters pass through intact.
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        switch (byte) {
        case '"': out.append("\\\""); break;
        case '\\': out.append("\\\\"); break;
        case '/': out.append("\\/"); break;
        case '\b': out.append("\\b"); break;
        case '\f': out.append("\\f"); break;
        case '\n': out.append("\\n"); break;
        case '\r': out.append("\\r"); break;
        case '\t': out.append("\\t"); break;
        default:
            if (byte < 0x20) {
                out.append("\\u00");
                out.append(hex[byte >> 4]);
                out.append(hex[byte & 0xF]);
            } else {
                out.append(c);
            }
        }
    }
    out.append('"');
}

}  // namespace

void JsonWriter::separate() {
    if (needsComma_) out_.append(',');
    needsComma_ = true;
}

void JsonWriter::beginObject() {
    separate();
    out_.append('{');
    // Cleared so the first member of the new object gets no leading comma.
    needsComma_ = false;
}

void JsonWriter::endObject() {
    out_.append('}');
    needsComma_ = true;
}

void JsonWriter::beginArray() {
    separate();
    out_.append('[');
    needsComma_ = false;
}

void JsonWriter::endArray() {
    out_.append(']');
    needsComma_ = true;
}

void JsonWriter::key(const QString& name) {
    separate();
    appendEscaped(out_, name);
    out_.append(':');
    // Cleared so the value after the colon gets no comma.
    needsComma_ = false;
}

void JsonWriter::string(const QString& value) {
    separate();
    appendEscaped(out_, value);
}

void JsonWriter::number(double value) {
    separate();
    // The separator is already written, but finish discards the whole output once failed_ is set.
    if (!std::isfinite(value)) {
        failed_ = true;
        return;
    }
    char buffer[32];
    // Without a format argument, to_chars writes the shortest text that reads back as the same
    // double; 3.0 is written "3". 32 bytes are more than any such text needs.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out_.append(buffer, static_cast<qsizetype>(result.ptr - buffer));
}

void JsonWriter::boolean(bool value) {
    separate();
    out_.append(value ? "true" : "false");
}

void JsonWriter::value(const AnalyticsValue& value) {
    switch (value.kind()) {
    case AnalyticsValue::Kind::string: string(*value.stringValue()); break;
    case AnalyticsValue::Kind::number: number(*value.numberValue()); break;
    case AnalyticsValue::Kind::boolean: boolean(*value.booleanValue()); break;
    }
}

void JsonWriter::dictionary(const AnalyticsDictionary& dictionary) {
    beginObject();
    // std::map iterates in key order, so the keys come out sorted.
    for (const auto& [name, entry] : dictionary) {
        key(name);
        value(entry);
    }
    endObject();
}

void JsonWriter::raw(const QByteArray& json) {
    separate();
    out_.append(json);
}

std::optional<QByteArray> JsonWriter::finish() const {
    if (failed_) return std::nullopt;
    return out_;
}

}  // namespace beaconry
