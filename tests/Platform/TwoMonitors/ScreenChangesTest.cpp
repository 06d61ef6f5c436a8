// Screen changes heard in one place, on two displays side by side (RandR
// monitors LEFT and RIGHT, 1920 x 1080 each); one is taken away and put back.
#include <gtest/gtest.h>

#include <QGuiApplication>

#include <cstddef>
#include <vector>

#include "Platform/CurrentDisplayLayout.hpp"
#include "Platform/DisplayLayout.hpp"
#include "Platform/ScreenChanges.hpp"
#include "Platform/X11Connection.hpp"
#include "Support/X11Session.hpp"

namespace wraithly {
namespace {

using namespace std::chrono_literals;
using test_support::capture;
using test_support::waitUntil;

// What one subscriber read when it heard of a change: the cached layout and
// the server's own.
struct Heard {
    std::size_t cached = 0;
    std::size_t server = 0;
};

TEST(ScreenChanges, EverySubscriberReadsTheNewLayoutWhicheverSubscribedFirst) {
    test_support::ScopedApplication application(test_support::ScopedApplication::Kind::gui);
    X11Connection connection;
    ASSERT_TRUE(connection.isOpen());
    ASSERT_EQ(QGuiApplication::screens().size(), 2);

    std::vector<Heard> first, second;
    auto hear = [&connection](std::vector<Heard>& heard) {
        return [&connection, &heard] {
            heard.push_back(
                {currentDisplayLayout(connection).displays().size(), readDisplayLayout(connection).displays().size()});
        };
    };
    ScreenChangeSubscription early(hear(first));
    // The layout is cached (it holds for a while) just before the monitor goes.
    ASSERT_EQ(currentDisplayLayout(connection).displays().size(), 2u);
    ScreenChangeSubscription late(hear(second));

    capture({"xrandr", "--delmonitor", "RIGHT"});
    EXPECT_TRUE(waitUntil([&] { return QGuiApplication::screens().size() == 1 && !second.empty(); }, 30s));
    capture({"xrandr", "--setmonitor", "RIGHT", "1920/508x1080/286+1920+0", "none"});
    ASSERT_TRUE(waitUntil(
        [&] {
            return QGuiApplication::screens().size() == 2 && !second.empty() && second.back().server == 2 &&
                   readDisplayLayout(connection).displays().size() == 2;
        },
        30s))
        << "the monitor is back for the other tests";

    ASSERT_EQ(first.size(), second.size()) << "both hear every change";
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.front().server, 1u) << "the first change heard is the monitor gone";
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].cached, first[i].server) << "change " << i << ", subscribed before the layout was read";
        EXPECT_EQ(second[i].cached, second[i].server) << "change " << i << ", subscribed after";
    }
}

}  // namespace
}  // namespace wraithly
