#pragma once

#include <concepts>
#include <string_view>
#include <utility>
#include <variant>

namespace wraithly {

// A case of an action: a small struct that carries its own name, for test
// messages and fixtures (`static constexpr std::string_view name = "frameTick";`).
template <class Case>
concept NamedCase = requires {
    { Case::name } -> std::convertible_to<std::string_view>;
};

// The shape every feature's action has: one std::variant of its case structs.
// A feature derives its `Action` from this and names the cases inside it:
//
//   namespace counter_action {
//   struct Increment { static constexpr std::string_view name = "increment"; };
//   using Cases = ActionCases<Increment>;
//   }
//   struct Action : counter_action::Cases {
//       using counter_action::Cases::Cases;
//       using Increment = counter_action::Increment;
//   };
template <NamedCase... Cases>
class ActionCases : public std::variant<Cases...> {
public:
    using Variant = std::variant<Cases...>;
    using Variant::Variant;

    const Variant& base() const { return *this; }

    template <class Case>
    bool is() const {
        return std::holds_alternative<Case>(base());
    }
    template <class Case>
    const Case* as() const {
        return std::get_if<Case>(&base());
    }

    // The name of the case this action holds.
    std::string_view name() const {
        return std::visit([](const auto& payload) -> std::string_view { return payload.name; }, base());
    }

    // Calls `visitor` with the case this action holds.
    template <class Visitor>
    decltype(auto) visit(Visitor&& visitor) const {
        return std::visit(std::forward<Visitor>(visitor), base());
    }
};

}  // namespace wraithly
