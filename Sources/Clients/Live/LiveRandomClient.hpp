#pragma once

#include "Clients/RandomClient.hpp"
#include "Platform/RandomSource.hpp"

namespace wraithly {

// The live random client: RandomDraws on the given source, by default the
// operating system's (getrandom). Synchronous; usable from any thread.
RandomClient liveRandomClient(RandomSource source = RandomSource());

}  // namespace wraithly
