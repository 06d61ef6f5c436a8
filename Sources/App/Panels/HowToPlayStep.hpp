#pragma once

#include <array>
#include <string_view>

namespace wraithly {

// One explained step of the game: its emoji mark, its explanation and its
// heading (drawn heading first).
struct HowToPlayStep {
    std::string_view mark;
    std::string_view text;
    std::string_view title;

    friend constexpr bool operator==(const HowToPlayStep&, const HowToPlayStep&) = default;

    static const std::array<HowToPlayStep, 4> all;
};

// The four steps, in the order the panel shows them.
inline constexpr std::array<HowToPlayStep, 4> HowToPlayStep::all{{
    {"\U0001F47B", "Halloween creatures appear over time and gather around your pointer.", "The haunting grows"},
    {"\U0001F5B1\uFE0F", "They keep moving around the pointer, but never touch it.", "They keep their distance"},
    {"\u2194\uFE0F", "Shake the pointer quickly to make the entire swarm fall away.", "Break the curse"},
    {"\U0001F3C6", "Each active creature earns 1/64 point per completed minute.", "Take the challenge"},
}};

}  // namespace wraithly
