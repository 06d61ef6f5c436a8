/*
 * send queues actions and, from the outermost call only, reduces them one by one, calls the
 * observer, then walks each returned effect in start. start recurses through the forms and passes
 * each Run body to launch. launch files the body in running_ and under every enclosing
 * cancellation id in byID_, then starts it as a top-level task. finished drops the record from
 * both tables when the task ends.
 */
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "Runtime/Effect.hpp"
#include "Runtime/IssueReporter.hpp"
#include "Runtime/Overloaded.hpp"

namespace wraithly {

// The engine shared by Store and TestStore: reduces one action at a time,
// starts effects in merge order, keeps the effects in flight by cancellation
// identifier, and drops what a cancelled effect would still send.
template <class State, class Action>
class StoreCore : public std::enable_shared_from_this<StoreCore<State, Action>> {
public:
    using Reducer = std::function<Effect<Action>(State&, const Action&)>;
    // Called after each reduction with the action, whether an effect sent it, and the new state.
    using Observer = std::function<void(const Action&, bool fromEffect, const State&)>;

    StoreCore(State state, Reducer reducer, Scheduler& scheduler)
        : state_(std::move(state)), reducer_(std::move(reducer)), scheduler_(&scheduler) {}

    // Cancelling only flags each context and runs its hook. A task that ends afterwards finds the
    // core gone through the weak pointer, so finished is skipped.
    ~StoreCore() { cancelAll(); }

    const State& state() const { return state_; }
    Scheduler& scheduler() const { return *scheduler_; }
    void setObserver(Observer observer) { observer_ = std::move(observer); }

    // Queues the action and, unless an action is being reduced right now,
    // reduces everything queued, in order.
    void send(Action action, bool fromEffect = false) {
        queue_.push_back(Queued{std::move(action), fromEffect});
        // A send made while reducing or starting effects is only queued, including a SendAction
        // form or a body that sends before its first suspension. With Merge(SendAction B,
        // SendAction C) returned for action A, B and C are reduced after A, in that order.
        if (draining_) return;
        draining_ = true;
        while (!queue_.empty()) {
            Queued next = std::move(queue_.front());
            queue_.pop_front();
            Effect<Action> effect = reducer_(state_, next.action);
            if (observer_) observer_(next.action, next.fromEffect, state_);
            start(effect, {});
        }
        draining_ = false;
    }

    std::size_t runningCount() const { return running_.size(); }

    // Cancels every effect in flight.
    void cancelAll() {
        // A copy, so the loop stays valid if finished erases a record while contexts are being
        // cancelled.
        auto running = running_;
        for (const auto& effect : running) effect->context->cancel();
        // running_ keeps the records until their tasks end, so runningCount stays above 0 until
        // the scheduler has run the bodies' resumptions.
        byID_.clear();
    }

private:
    struct Queued {
        Action action;
        bool fromEffect;
    };
    struct Running {
        std::shared_ptr<TaskContext> context;
        std::shared_ptr<const typename Effect<Action>::Body> body;
        std::vector<AnyCancelID> ids;
    };

    void start(const Effect<Action>& effect, const std::vector<AnyCancelID>& ids) {
        using E = Effect<Action>;
        std::visit(Overloaded{
                       [](const typename E::None&) {},
                       [&](const typename E::SendAction& form) { send(form.action, true); },
                       [&](const typename E::Run& form) { launch(form.body, ids); },
                       [&](const typename E::Cancellable& form) {
                           // Starting a cancellable effect first cancels those already running
                           // under the same id, so the newest replaces them.
                           cancel(form.id);
                           auto inner = ids;
                           inner.push_back(form.id);
                           // Ids accumulate through nesting: Cancellable(a, Cancellable(b, Run))
                           // files the body under both a and b, and cancelling either stops it.
                           start(*form.effect, inner);
                       },
                       [&](const typename E::Cancel& form) { cancel(form.id); },
                       [&](const typename E::Merge& form) {
                           for (const auto& child : form.effects) start(child, ids);
                       },
                   },
                   effect.form());
    }

    void cancel(const AnyCancelID& id) {
        auto found = byID_.find(id);
        if (found == byID_.end()) return;
        auto effects = std::move(found->second);
        byID_.erase(found);
        for (const auto& effect : effects) effect->context->cancel();
    }

    void launch(std::shared_ptr<const typename Effect<Action>::Body> body, const std::vector<AnyCancelID>& ids) {
        auto context = std::make_shared<TaskContext>(*scheduler_);
        auto record = std::make_shared<Running>(Running{context, body, ids});
        running_.push_back(record);
        for (const auto& id : ids) byID_[id].push_back(record);

        // shared_from_this needs the core to be owned by a shared_ptr, as Store makes it. The weak
        // pointers keep effects from holding the core alive.
        std::weak_ptr<StoreCore> weak = this->shared_from_this();
        std::weak_ptr<TaskContext> weakContext = context;
        Send<Action> sendBack([weak, weakContext](Action action) {
            auto core = weak.lock();
            auto context = weakContext.lock();
            if (!core || !context || context->isCancelled()) return;
            core->send(std::move(action), true);
        });
        // Calling the body only creates the lazy task. startTask runs it up to its first
        // suspension before returning, which is why the record is filed above.
        Task<void> task = (*body)(std::move(sendBack));
        startTask(std::move(task), context, [weak, record](std::exception_ptr error) {
            if (auto core = weak.lock()) core->finished(record);
            if (error) reportEndedWithError("An effect", error);
        });
    }

    void finished(const std::shared_ptr<Running>& record) {
        std::erase(running_, record);
        for (const auto& id : record->ids) {
            auto found = byID_.find(id);
            if (found == byID_.end()) continue;
            std::erase(found->second, record);
            if (found->second.empty()) byID_.erase(found);
        }
    }

    State state_;
    Reducer reducer_;
    Scheduler* scheduler_;
    Observer observer_;
    std::deque<Queued> queue_;
    bool draining_ = false;
    std::vector<std::shared_ptr<Running>> running_;
    std::unordered_map<AnyCancelID, std::vector<std::shared_ptr<Running>>, AnyCancelIDHash> byID_;
};

}  // namespace wraithly
