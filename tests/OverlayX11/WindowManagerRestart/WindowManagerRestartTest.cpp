#include <gtest/gtest.h>

#include <QFile>

#include <signal.h>
#include <sys/types.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Overlay/OverlayController.hpp"
#include "OverlayX11/OverlayX11Support.hpp"

namespace wraithly {
namespace {

using namespace overlay_test;

// The NUL-separated fields of a file under /proc.
QList<QByteArray> procFields(pid_t pid, const char* name) {
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    if (!file.open(QIODevice::ReadOnly)) return {};
    QList<QByteArray> fields = file.readAll().split('\0');
    while (!fields.isEmpty() && fields.last().isEmpty()) fields.removeLast();
    return fields;
}

// Gone, or a zombie its parent has not reaped yet.
bool hasEnded(pid_t pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return true;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close < 0 || line.mid(close + 2, 1) == "Z";
}

// Ends the session's window manager (scripts/x11-session exports its process
// id) and starts it again with the same command line and environment, the
// way a user restarts one, once the server has given `client` back to the
// root. Null when the session runs without one.
std::unique_ptr<ChildProcess> restartWindowManager(X11Connection& queries, xcb_window_t client) {
    const pid_t pid = qEnvironmentVariableIntValue("X11_SESSION_WM_PID");
    if (pid <= 0) return nullptr;
    QList<QByteArray> command = procFields(pid, "cmdline");
    const QList<QByteArray> environment = procFields(pid, "environ");
    EXPECT_FALSE(command.isEmpty()) << "the window manager's command line";
    if (command.isEmpty()) return nullptr;
    // fluxbox now and then sleeps through SIGTERM until its next event or
    // timer: then it is killed, which gives the windows back all the same.
    kill(pid, SIGTERM);
    if (!waitUntil([&] { return hasEnded(pid); }, 10s)) kill(pid, SIGKILL);
    EXPECT_TRUE(waitUntil([&] { return hasEnded(pid); }, 10s)) << "the window manager did not end";
    // The server has given the clients back to the root.
    EXPECT_TRUE(waitUntil([&] { return topLevelOf(queries, client) == client; }, 20s))
        << "the terminal was not released";

    std::vector<std::string> variables;
    for (const QByteArray& entry : environment) {
        if (entry.indexOf('=') > 0) variables.push_back(entry.toStdString());
    }
    std::vector<char*> variablePointers;
    for (std::string& variable : variables) variablePointers.push_back(variable.data());
    variablePointers.push_back(nullptr);
    std::vector<std::string> arguments;
    for (const QByteArray& field : command) arguments.push_back(field.toStdString());
    auto restarted =
        std::make_unique<ChildProcess>(arguments, test_support::SpawnOptions{.environment = variablePointers.data()});
    EXPECT_GT(restarted->pid(), 0) << "the window manager did not start again";
    return restarted;
}

// Whether the window or one of its descendants is a client the window
// manager manages (ICCCM: it carries WM_STATE).
bool holdsManagedClient(xcb_connection_t* c, xcb_window_t window, xcb_atom_t wmState, int depth = 0) {
    XcbReply<xcb_get_property_reply_t> state(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, wmState, XCB_ATOM_ANY, 0, 2), nullptr));
    if (state && state->type != XCB_ATOM_NONE) return true;
    if (depth >= 6) return false;
    XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
    if (!tree) return false;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        if (holdsManagedClient(c, children[i], wmState, depth + 1)) return true;
    }
    return false;
}

// One 1920 × 1080 monitor under the window manager the session names (or
// none), with or without a compositor.
class OverlayAcrossWindowManagerRestart : public OverlayOnTheDisplay {
protected:
    void SetUp() override {
        OverlayOnTheDisplay::SetUp();
        xcb_connection_t* c = queries.connection();
        XcbReply<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 8, "WM_STATE"), nullptr));
        ASSERT_TRUE(atom);
        wmState = atom->atom;
    }

    // The mapped children of the root that are, or frame, a window the user
    // works with: every one that is not override-redirect, and the
    // override-redirect ones holding a managed client (fluxbox's and icewm's
    // frames). Bottom to top.
    std::vector<xcb_window_t> managedTopLevels() {
        xcb_connection_t* c = queries.connection();
        std::vector<xcb_window_t> managed;
        for (xcb_window_t window : stackingOrder(queries)) {
            XcbReply<xcb_get_window_attributes_reply_t> attributes(
                xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
            if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) continue;
            if (!attributes->override_redirect || holdsManagedClient(c, window, wmState)) managed.push_back(window);
        }
        return managed;
    }

    // Every window of the overlay lies above every managed top-level window,
    // and below `ceiling` when that is given.
    bool overlayInPlace(xcb_window_t ceiling = XCB_NONE) {
        const std::vector<xcb_window_t> ours = overlayWindows(queries);
        if (ours.empty()) return false;
        const std::vector<xcb_window_t> order = stackingOrder(queries);
        auto position = [&](xcb_window_t window) { return std::find(order.begin(), order.end(), window); };
        const auto lowestOurs = std::min_element(
            ours.begin(), ours.end(), [&](xcb_window_t a, xcb_window_t b) { return position(a) < position(b); });
        const auto highestOurs = std::max_element(
            ours.begin(), ours.end(), [&](xcb_window_t a, xcb_window_t b) { return position(a) < position(b); });
        if (position(*lowestOurs) == order.end() || position(*highestOurs) == order.end()) return false;
        for (xcb_window_t window : managedTopLevels()) {
            if (position(window) > position(*lowestOurs)) return false;
        }
        return ceiling == XCB_NONE || position(*highestOurs) < position(ceiling);
    }

    // The stacking for failure messages: the root's mapped children, bottom
    // to top, marked "ours" or "managed".
    std::string describeStacking() {
        const std::vector<xcb_window_t> ours = overlayWindows(queries);
        const std::vector<xcb_window_t> managed = managedTopLevels();
        xcb_connection_t* c = queries.connection();
        std::string text;
        for (xcb_window_t window : stackingOrder(queries)) {
            XcbReply<xcb_get_window_attributes_reply_t> attributes(
                xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
            if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) continue;
            text += " " + QString::number(window, 16).toStdString();
            if (std::find(ours.begin(), ours.end(), window) != ours.end()) text += "(ours)";
            if (std::find(managed.begin(), managed.end(), window) != managed.end()) text += "(managed)";
        }
        return text;
    }

    xcb_atom_t wmState = XCB_ATOM_NONE;
};

TEST_F(OverlayAcrossWindowManagerRestart, ComesBackAboveEveryManagedWindowAndStaysBelowALocker) {
    controller->start();
    controller->render(creaturesAt({global(200, 200), global(400, 300)}));
    ChildProcess terminal({"xterm", "-geometry", "80x24+100+100"});
    const auto xterm = waitForVisibleWindow("--class", "XTerm");
    ASSERT_TRUE(xterm);
    EXPECT_TRUE(waitUntil([&] { return overlayInPlace(); }, 20s))
        << "above a newly mapped window; stacking:" << describeStacking();

    const std::unique_ptr<ChildProcess> windowManager = restartWindowManager(queries, *xterm);
    if (windowManager) {
        // The new window manager has framed the terminal again (the frame
        // may have the old one's id: the server hands the new connection
        // the old one's range of ids).
        ASSERT_TRUE(waitUntil([&] { return topLevelOf(queries, *xterm) != *xterm; }, 30s))
            << "the window manager did not come back";
    }
    EXPECT_TRUE(waitUntil([&] { return overlayInPlace(); }, 30s))
        << "above every managed window once the window manager is back; stacking:" << describeStacking();

    // A stand-in for a screen locker: an override-redirect window over
    // everything, holding no client. Creatures that come after all others
    // went (new windows without a compositor, stacked afresh) must not go
    // above it either.
    const xcb_window_t locker = mapStandInScreenLocker(queries);
    runEventLoop(300ms);
    controller->render(OverlaySnapshot::empty());
    runEventLoop(300ms);
    OverlaySnapshot others = creaturesAt({global(900, 500), global(1000, 600)});
    for (Pest& pest : others.pests) pest.id = idNumber(100 + static_cast<int>(&pest - others.pests.data()));
    controller->render(others);
    runEventLoop(500ms);
    EXPECT_TRUE(waitUntil([&] { return overlayInPlace(locker); }, 10s))
        << "above the managed windows and below the locker; stacking:" << describeStacking();
    runEventLoop(500ms);
    EXPECT_TRUE(overlayInPlace(locker)) << "the overlay stays below the locker; stacking:" << describeStacking();
    xcb_destroy_window(queries.connection(), locker);
    queries.flush();
}

}  // namespace
}  // namespace wraithly
