#pragma once

#include "Clients/URL.hpp"

namespace wraithly {

// The text of the support page's address on the maker's web site.
inline constexpr const char* supportURLText = "https://wraithly.invalid/wraithly.html#support";

// The support page, parsed once on first use. A text that does not parse
// stops the program with a fatal error naming this file and line.
const URL& supportURL();

}  // namespace wraithly
