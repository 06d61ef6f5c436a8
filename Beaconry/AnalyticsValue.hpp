#pragma once

#include <map>
#include <optional>
#include <variant>

#include <QJsonValue>
#include <QString>

namespace beaconry {

// One scalar value of an event's payload or context: a string, a 64-bit
// floating-point number or a Boolean. It is written to JSON as the bare value.
class AnalyticsValue {
public:
    enum class Kind { string, number, boolean };

    static AnalyticsValue string(QString value) {
        return AnalyticsValue(Storage(std::in_place_index<0>, std::move(value)));
    }
    static AnalyticsValue number(double value) { return AnalyticsValue(Storage(std::in_place_index<1>, value)); }
    static AnalyticsValue boolean(bool value) { return AnalyticsValue(Storage(std::in_place_index<2>, value)); }

    Kind kind() const { return static_cast<Kind>(storage_.index()); }
    // The carried value when the case matches, else none.
    std::optional<QString> stringValue() const;
    std::optional<double> numberValue() const;
    std::optional<bool> booleanValue() const;

    // Reads one JSON value, trying a Boolean, then a number, then a string.
    // Anything else (null, an array, an object) is not a value.
    static std::optional<AnalyticsValue> fromJson(const QJsonValue& json);

    // Same case and equal contents; numbers compare as floating-point numbers,
    // so a not-a-number value equals nothing and 0 equals -0.
    friend bool operator==(const AnalyticsValue& a, const AnalyticsValue& b) { return a.storage_ == b.storage_; }

private:
    using Storage = std::variant<QString, double, bool>;
    explicit AnalyticsValue(Storage storage) : storage_(std::move(storage)) {}
    Storage storage_;
};

// A payload or context: entries keyed by text. The JSON form of an object has
// no fixed key order; this one writes its keys in sorted order.
using AnalyticsDictionary = std::map<QString, AnalyticsValue>;

}  // namespace beaconry
