/*
 * Copies a Qt locale's decimal and group separators and its zero digit into the score-text Locale,
 * keeping the Locale's own defaults where Qt gives nothing.
 */
#include "Clients/Live/LiveLocale.hpp"

namespace wraithly {

Locale localeFrom(const QLocale& locale) {
    Locale result;
    result.decimalSeparator = locale.decimalPoint().toStdString();
    result.groupingSeparator = locale.groupSeparator().toStdString();
    const QString zero = locale.zeroDigit();
    // The first code point of Qt's zero digit, or U'0' when the conversion yields none.
    if (!zero.isEmpty()) result.zeroDigit = zero.toUcs4().value(0, U'0');
    // Grouping is switched off by a group size of zero.
    if (locale.numberOptions().testFlag(QLocale::OmitGroupSeparator)) result.groupingSize = 0;
    return result;
}

Locale systemLocale() { return localeFrom(QLocale::system()); }

}  // namespace wraithly
