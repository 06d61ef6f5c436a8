#pragma once

#include <optional>

namespace wraithly {

// Decides whether the pointer counts as visible. Desktops hide the pointer
// while the user types; that must not count as hidden. So a pointer that the
// platform hides within 0.75 s of a key press keeps counting as visible until
// the platform shows it again. The window is judged only at the first
// resolution that sees the pointer hidden.
struct CursorVisibilityResolver {
    // Hidden by the platform, but counted as visible because the hiding
    // followed a key press.
    bool keepsVisibleForTextEntry = false;
    // The platform's visibility at the previous resolution; none before the first.
    std::optional<bool> previousRawVisibility;

    // Advances the state with the platform's visibility and the seconds since
    // the last key press, and answers whether the pointer counts as visible.
    // A negative or NaN idle time never counts as a recent key press.
    bool resolve(bool rawVisible, double secondsSinceKeyDown);

    bool operator==(const CursorVisibilityResolver&) const = default;
};

}  // namespace wraithly
