#pragma once

#include <string>

namespace wraithly {

// The parts of a locale that number texts need.
struct Locale {
    // Between the integer and the fraction digits.
    std::string decimalSeparator = ".";
    // Between digit groups of the integer part.
    std::string groupingSeparator = ",";
    // Digits per group of the integer part; 0 or less turns grouping off.
    int groupingSize = 3;
    // The locale's digit zero; the other digits follow it in Unicode order.
    char32_t zeroDigit = U'0';

    // English (United States): "1,440.00".
    static Locale englishUS() { return {}; }

    bool operator==(const Locale&) const = default;
};

}  // namespace wraithly
