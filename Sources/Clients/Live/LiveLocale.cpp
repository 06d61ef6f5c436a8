#include "Clients/Live/LiveLocale.hpp"

#include <QLocale>

namespace wraithly {

Locale systemLocale() {
    const QLocale locale = QLocale::system();
    Locale result;
    result.decimalSeparator = locale.decimalPoint().toStdString();
    result.groupingSeparator = locale.groupSeparator().toStdString();
    const QString zero = locale.zeroDigit();
    if (!zero.isEmpty()) result.zeroDigit = zero.toUcs4().value(0, U'0');
    if (locale.numberOptions().testFlag(QLocale::OmitGroupSeparator)) result.groupingSize = 0;
    return result;
}

}  // namespace wraithly
