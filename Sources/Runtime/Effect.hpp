#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <variant>
#include <vector>

#include "Runtime/Task.hpp"

namespace wraithly {

// Names a long-running effect so that it can be cancelled. Identifiers of
// different enumeration types never collide.
class AnyCancelID {
public:
    template <class E>
    requires std::is_enum_v<E> AnyCancelID(E id)  // NOLINT: implicit on purpose, features pass their own enum values
        : type_(typeid(E)), value_(static_cast<std::uint64_t>(id)) {}

    friend bool operator==(const AnyCancelID&, const AnyCancelID&) = default;
    std::size_t hash() const { return type_.hash_code() * 31u + static_cast<std::size_t>(value_); }

private:
    std::type_index type_;
    std::uint64_t value_;
};

struct AnyCancelIDHash {
    std::size_t operator()(const AnyCancelID& id) const { return id.hash(); }
};

// What an effect body uses to hand actions back to the store. Sending from a
// cancelled effect does nothing.
template <class Action>
class Send {
public:
    Send() = default;
    explicit Send(std::function<void(Action)> deliver) : deliver_(std::move(deliver)) {}
    void operator()(Action action) const {
        if (deliver_) deliver_(std::move(action));
    }

private:
    std::function<void(Action)> deliver_;
};

// The work a reducer asks for besides changing the state: nothing; one action
// sent at once; an asynchronous body; a body made cancellable under an
// identifier (starting it cancels whatever runs under that identifier); the
// cancellation of an identifier; or several of these, started in order.
template <class Action>
class Effect {
public:
    using Body = std::function<Task<void>(Send<Action>)>;

    struct None {};
    struct SendAction {
        Action action;
    };
    struct Run {
        // Shared so that the body's captures live as long as its task does.
        std::shared_ptr<const Body> body;
    };
    struct Cancellable {
        AnyCancelID id;
        std::shared_ptr<const Effect> effect;
    };
    struct Cancel {
        AnyCancelID id;
    };
    struct Merge {
        std::vector<Effect> effects;
    };
    using Form = std::variant<None, SendAction, Run, Cancellable, Cancel, Merge>;

    Effect() = default;

    static Effect none() { return Effect(); }
    static Effect send(Action action) { return Effect(SendAction{std::move(action)}); }
    // `body` is called once when the effect starts; the coroutine it returns may
    // use the body's captures for as long as it runs.
    static Effect run(Body body) { return Effect(Run{std::make_shared<const Body>(std::move(body))}); }
    static Effect cancel(AnyCancelID id) { return Effect(Cancel{id}); }
    static Effect merge(std::vector<Effect> effects) { return Effect(Merge{std::move(effects)}); }

    // This effect, cancellable under `id`, cancelling what runs under `id` first.
    Effect cancellable(AnyCancelID id) && {
        return Effect(Cancellable{id, std::make_shared<const Effect>(std::move(*this))});
    }
    Effect cancellable(AnyCancelID id) const& { return Effect(*this).cancellable(id); }

    // The same effect for a parent whose action embeds this one's.
    template <class Parent, class Embed>
    Effect<Parent> map(Embed embed) const {
        using P = Effect<Parent>;
        return std::visit(
            [&](const auto& form) -> P {
                using F = std::decay_t<decltype(form)>;
                if constexpr (std::is_same_v<F, None>) {
                    return P::none();
                } else if constexpr (std::is_same_v<F, SendAction>) {
                    return P::send(embed(form.action));
                } else if constexpr (std::is_same_v<F, Run>) {
                    auto body = form.body;
                    return P::run([body, embed](Send<Parent> send) {
                        return (*body)(Send<Action>([send, embed](Action child) { send(embed(std::move(child))); }));
                    });
                } else if constexpr (std::is_same_v<F, Cancellable>) {
                    return form.effect->template map<Parent>(embed).cancellable(form.id);
                } else if constexpr (std::is_same_v<F, Cancel>) {
                    return P::cancel(form.id);
                } else {
                    std::vector<P> mapped;
                    mapped.reserve(form.effects.size());
                    for (const auto& effect : form.effects) mapped.push_back(effect.template map<Parent>(embed));
                    return P::merge(std::move(mapped));
                }
            },
            form_);
    }

    const Form& form() const { return form_; }
    bool isNone() const { return std::holds_alternative<None>(form_); }

private:
    explicit Effect(Form form) : form_(std::move(form)) {}
    Form form_;
};

}  // namespace wraithly
