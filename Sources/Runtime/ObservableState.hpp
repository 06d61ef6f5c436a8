#pragma once

#include <concepts>
#include <cstddef>
#include <functional>
#include <string_view>
#include <type_traits>
#include <utility>

#include "Runtime/Observation.hpp"

namespace wraithly {

class ObservableStateBase {};

// The observation machinery every feature state shares. `Derived` declares
//
//   enum class Field { first, ..., count };      // one enumerator per field, `count` last
//   static constexpr std::string_view name(Field);
//   template <Field F, class Self> static auto& field(Self& self);   // the member F names
//
// and then changes its fields only through `set` and `mutate`, which notify the
// field's observers. `forEachField` visits every field, so a field the
// accessor forgets does not compile.
template <class Derived>
class ObservableState : public ObservableStateBase {
public:
    using Token = ObservationRegistrar::Token;

    // `observer` runs after each notified change of `field`.
    template <class Field>
    requires std::same_as<Field, typename Derived::Field> Token observe(Field field, std::function<void()> observer)
    const { return registrar_.observe(static_cast<int>(field), std::move(observer)); }

    // Assigns a field, notifying its observers only when the value changes.
    template <auto F, class V>
    void set(V&& value) {
        auto& member = Derived::template field<F>(self());
        if (member == value) return;
        member = std::forward<V>(value);
        notify<F>();
    }

    // Changes a field in place through `change(field)` and returns what it
    // returns. The observers are notified whether or not the value changed;
    // a field that is itself an observable state notifies its own observers.
    template <auto F, class Change>
    decltype(auto) mutate(Change&& change) {
        auto& member = Derived::template field<F>(self());
        struct Notify {
            const ObservableState* state;
            ~Notify() {
                if constexpr (!std::is_base_of_v<ObservableStateBase, std::decay_t<decltype(member)>>) {
                    state->template notify<F>();
                }
            }
        } notify{this};
        return std::forward<Change>(change)(member);
    }

    // Calls `visit(name, a's field, b's field)` for every field, in the order of `Field`.
    template <class Visitor>
    static void forEachField(const Derived& a, const Derived& b, Visitor&& visit) {
        using Field = typename Derived::Field;
        constexpr auto count = static_cast<std::size_t>(Field::count);
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            (visit(Derived::name(static_cast<Field>(I)), Derived::template field<static_cast<Field>(I)>(a),
                   Derived::template field<static_cast<Field>(I)>(b)),
             ...);
        }
        (std::make_index_sequence<count>{});
    }

    // Observers take no part in equality.
    friend bool operator==(const ObservableState&, const ObservableState&) { return true; }

private:
    template <auto F>
    void notify() const {
        static_assert(std::is_same_v<decltype(F), typename Derived::Field>, "a field of this state");
        registrar_.notify(static_cast<int>(F));
    }
    Derived& self() { return static_cast<Derived&>(*this); }

    // Copies start with no observers of their own.
    mutable ObservationRegistrar registrar_;
};

// Whether the field accessor of `State` has a member for every field of its
// enumeration; for a static_assert beside the state.
template <class State>
constexpr bool accessesEveryField() {
    using Field = typename State::Field;
    return []<std::size_t... I>(std::index_sequence<I...>) {
        return (std::is_lvalue_reference_v<decltype(State::template field<static_cast<Field>(I)>(
                    std::declval<const State&>()))> &&
                ...);
    }
    (std::make_index_sequence<static_cast<std::size_t>(Field::count)>{});
}

}  // namespace wraithly
