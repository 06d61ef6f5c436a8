#pragma once

namespace beaconry {

// How the test flag of every event is decided.
enum class TestMode {
    automatic,   // true when the running build looks like a test build
    test,        // always true
    production,  // always false
};

// Resolves the flag once. For `automatic`: true when the information-property-
// list value "BeaconryTestMode" is the Boolean true. Linux has no store
// receipts and no code-signing requirements, so those two checks are false.
bool resolve(TestMode mode);

}  // namespace beaconry
