/*
 * Applies the text-entry allowance: a hiding that begins within 0.75 s of a key press is reported
 * as visible until the platform shows the pointer again.
 */
#include "Platform/CursorVisibilityResolver.hpp"

namespace wraithly {

namespace {
constexpr double textEntryAllowance = 0.75;
}  // namespace

bool CursorVisibilityResolver::resolve(bool rawVisible, double secondsSinceKeyDown) {
    if (rawVisible) {
        keepsVisibleForTextEntry = false;
        previousRawVisibility = true;
        return true;
    }
    const std::optional<bool> previous = previousRawVisibility;
    previousRawVisibility = false;
    if (keepsVisibleForTextEntry) return true;
    // Only the step from visible (or from no earlier resolution) to hidden is judged; later hidden
    // steps keep that first verdict.
    if (previous == false) return false;
    // Written so that NaN fails the test.
    if (secondsSinceKeyDown >= 0 && secondsSinceKeyDown <= textEntryAllowance) {
        keepsVisibleForTextEntry = true;
        return true;
    }
    return false;
}

}  // namespace wraithly
