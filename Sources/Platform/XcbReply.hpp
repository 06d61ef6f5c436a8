#pragma once

#include <cstdlib>
#include <memory>

namespace wraithly {

// Frees an xcb reply.
struct XcbFree {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename T>
using XcbReply = std::unique_ptr<T, XcbFree>;

}  // namespace wraithly
