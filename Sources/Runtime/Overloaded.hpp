#pragma once

namespace wraithly {

// One visitor made of several callables, for std::visit over a variant:
// std::visit(Overloaded{[](const A&) {...}, [](const B&) {...}}, value).
template <class... Fs>
struct Overloaded : Fs... {
    using Fs::operator()...;
};
template <class... Fs>
Overloaded(Fs...) -> Overloaded<Fs...>;

}  // namespace wraithly
