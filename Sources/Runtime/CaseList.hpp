#pragma once

#include <array>
#include <cstddef>
#include <string_view>
#include <type_traits>

namespace wraithly {

// An enumeration whose last enumerator `count` counts the ones before it,
// numbered from 0 in declaration order.
template <class E>
concept CountedEnum = std::is_enum_v<E> && requires {
    E::count;
};

// Every enumerator of `E` before `count`, in declaration order.
template <CountedEnum E>
constexpr std::array<E, static_cast<std::size_t>(E::count)> allCases() {
    std::array<E, static_cast<std::size_t>(E::count)> cases{};
    for (std::size_t i = 0; i < cases.size(); ++i) cases[i] = static_cast<E>(i);
    return cases;
}

// Whether `name` gives every enumerator of `E` its own non-empty name; for a
// static_assert beside the enumeration.
template <CountedEnum E, class Name>
constexpr bool namesEveryCase(Name name) {
    constexpr auto cases = allCases<E>();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::string_view a = name(cases[i]);
        if (a.empty()) return false;
        for (std::size_t j = 0; j < i; ++j) {
            if (name(cases[j]) == a) return false;
        }
    }
    return true;
}

}  // namespace wraithly
