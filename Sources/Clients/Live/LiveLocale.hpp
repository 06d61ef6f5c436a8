#pragma once

#include <QLocale>

#include "Model/Locale.hpp"

namespace wraithly {

// The separators and digits of a Qt locale, for score texts.
Locale localeFrom(const QLocale& locale);

// The separators and digits of the user's locale, for score texts.
Locale systemLocale();

}  // namespace wraithly
