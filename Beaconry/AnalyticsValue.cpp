/*
 * Reads values back out of an AnalyticsValue's variant. Each accessor returns the value only when
 * the variant holds that alternative. fromJson maps a JSON scalar onto the matching factory.
 */
#include "Beaconry/AnalyticsValue.hpp"

namespace beaconry {

std::optional<QString> AnalyticsValue::stringValue() const {
    if (const auto* value = std::get_if<QString>(&storage_)) return *value;
    return std::nullopt;
}

std::optional<double> AnalyticsValue::numberValue() const {
    if (const auto* value = std::get_if<double>(&storage_)) return *value;
    return std::nullopt;
}

std::optional<bool> AnalyticsValue::booleanValue() const {
    if (const auto* value = std::get_if<bool>(&storage_)) return *value;
    return std::nullopt;
}

// A JSON number such as 3 becomes number(3.0). Null, arrays and objects return none instead of
// being coerced.
std::optional<AnalyticsValue> AnalyticsValue::fromJson(const QJsonValue& json) {
    if (json.isBool()) return boolean(json.toBool());
    if (json.isDouble()) return number(json.toDouble());
    if (json.isString()) return string(json.toString());
    return std::nullopt;
}

}  // namespace beaconry
