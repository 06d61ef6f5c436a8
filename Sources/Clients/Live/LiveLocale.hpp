#pragma once

#include "Model/Locale.hpp"

namespace wraithly {

// The separators and digits of the user's locale, for score texts.
Locale systemLocale();

}  // namespace wraithly
