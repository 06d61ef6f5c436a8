#pragma once

#include "Features/WraithlyFeature.hpp"
#include "Runtime/Store.hpp"

namespace wraithly {

// The one store of the program: the game's state and its root feature.
using WraithlyStore = Store<WraithlyFeature::State, WraithlyFeature::Action>;

}  // namespace wraithly
