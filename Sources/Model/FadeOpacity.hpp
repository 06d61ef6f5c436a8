#pragma once

#include "Runtime/Uuid.hpp"

namespace wraithly {

// Opacity of a pest while the fade power-up runs: a flicker in [0.22, 0.38]
// with a phase of its own for each identifier; a steady 0.3 under reduce
// motion. A non-finite time counts as 0.
double fadeOpacity(const UUID& id, bool reduceMotion, double time);

}  // namespace wraithly
