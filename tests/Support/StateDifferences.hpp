#pragma once

// What TestStore reports when a state differs from the expected one: every
// field that differs, by name, with both values. TestStore finds
// `describeDifferences` by argument-dependent lookup for any state that lists
// its fields (`State::forEachField`, see Runtime/ObservableState.hpp).
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "Support/Printers.hpp"

namespace wraithly {

namespace test_support {
template <class State>
concept ListsItsFields = requires(const State& a) {
    State::forEachField(a, a, [](std::string_view, const auto&, const auto&) {});
};
}  // namespace test_support

// A state as "{field: value, ...}".
template <test_support::ListsItsFields State>
void PrintTo(const State& state, std::ostream* os) {
    *os << "{";
    const char* separator = "";
    State::forEachField(state, state, [&](std::string_view name, const auto& value, const auto&) {
        *os << separator << name << ": " << ::testing::PrintToString(value);
        separator = ", ";
    });
    *os << "}";
}

template <test_support::ListsItsFields State>
std::string describeDifferences(const State& expected, const State& actual) {
    std::string text;
    State::forEachField(expected, actual, [&](std::string_view name, const auto& e, const auto& a) {
        if (e == a) return;
        text += "\n  ";
        text += name;
        text += ": expected " + ::testing::PrintToString(e) + "\n  " + std::string(name.size(), ' ') + "  actual   " +
                ::testing::PrintToString(a);
    });
    return text.empty() ? std::string("\n  (no listed field differs)") : text;
}

}  // namespace wraithly
