/*
 * Keeps one process-wide list of screen-change subscribers and one set of Qt connections that feed
 * it. listen attaches once to the QGuiApplication's screen signals, through a context object owned
 * by the application. Each of those signals runs notify, which drops the cached display layout and
 * then calls the subscribers in identifier order. Subscriptions add and remove themselves by
 * identifier.
 */
#include "Platform/ScreenChanges.hpp"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QObject>
#include <QScreen>

#include <map>
#include <memory>
#include <vector>

#include "Platform/CurrentDisplayLayout.hpp"

namespace wraithly {

namespace {

struct ScreenChanges {
    bool listening = false;
    std::uint64_t nextID = 1;
    // In the order of subscription: identifiers only grow.
    std::map<std::uint64_t, std::shared_ptr<const std::function<void()>>> subscribers;

    void listen() {
        auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
        if (listening || !app) return;
        listening = true;
        // Goes with the application, and its connections with it.
        auto* context = new QObject(app);
        // Resetting the flag when the application goes lets listen connect again to a
        // QGuiApplication made later.
        QObject::connect(context, &QObject::destroyed, [this] { listening = false; });
        auto changed = [this] { notify(); };
        auto watch = [context, changed](QScreen* screen) {
            // These connections use context too, so they end with the application.
            QObject::connect(screen, &QScreen::geometryChanged, context, changed);
        };
        QObject::connect(app, &QGuiApplication::screenAdded, context, [watch, changed](QScreen* screen) {
            watch(screen);
            // The new screen is watched before notifying, so its later geometry changes are heard
            // as well.
            changed();
        });
        QObject::connect(app, &QGuiApplication::screenRemoved, context, changed);
        QObject::connect(app, &QGuiApplication::primaryScreenChanged, context, changed);
        for (QScreen* screen : QGuiApplication::screens()) watch(screen);
    }

    void notify() {
        forgetCurrentDisplayLayout();
        // A subscriber may subscribe or unsubscribe (itself too): those there
        // when the change came are called while they are still subscribed.
        std::vector<std::uint64_t> ids;
        ids.reserve(subscribers.size());
        for (const auto& [id, subscriber] : subscribers) ids.push_back(id);
        for (const std::uint64_t id : ids) {
            const auto found = subscribers.find(id);
            if (found == subscribers.end()) continue;
            // The copy keeps the callable alive while it runs, even if its subscription is
            // destroyed during the call.
            const std::shared_ptr<const std::function<void()>> subscriber = found->second;
            (*subscriber)();
        }
    }
};

ScreenChanges& screenChanges() {
    static ScreenChanges changes;
    return changes;
}

}  // namespace

ScreenChangeSubscription::ScreenChangeSubscription(std::function<void()> changed) {
    ScreenChanges& changes = screenChanges();
    id_ = changes.nextID++;
    // An empty function still takes an identifier but is never stored, so it is never called, and
    // erasing that identifier later does nothing.
    if (changed) changes.subscribers.emplace(id_, std::make_shared<const std::function<void()>>(std::move(changed)));
    changes.listen();
}

ScreenChangeSubscription::~ScreenChangeSubscription() { screenChanges().subscribers.erase(id_); }

void listenForScreenChanges() { screenChanges().listen(); }

}  // namespace wraithly
