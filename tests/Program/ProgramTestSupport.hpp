#pragma once

// Running the real `wraithly` binary in the virtual desktop: each run gets its
// own home, configuration and runtime folders, a stub desktop opener that
// writes down the URLs it is given, and its stderr kept in a file. Small X
// queries find the docked tray icon and open popup menus.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include "Support/ChildProcess.hpp"
#include "Support/EventLoop.hpp"

// A failed comparison of a program's output shows it as text, not as a list of bytes.
inline void PrintTo(const QByteArray& bytes, std::ostream* out) { *out << '"' << bytes.toStdString() << '"'; }

namespace wraithly::program_testing {

using namespace std::chrono_literals;
using test_support::capture;
using test_support::ChildProcess;
using test_support::run;
using test_support::runEventLoop;
using test_support::waitUntil;

// A window of the program as the X server sees it.
struct FoundWindow {
    xcb_window_t id = 0;
    int x = 0, y = 0, width = 0, height = 0;  // root coordinates
    bool overrideRedirect = false;
    bool dockedInTray = false;  // its parent belongs to the tray (class "trayer")
    bool popupMenu = false;     // an override-redirect window outside the tray
};

// The viewable windows whose WM_CLASS instance is "wraithly".
class ProgramWindows {
public:
    ProgramWindows() : connection_(xcb_connect(nullptr, nullptr)) {
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    }
    ~ProgramWindows() { xcb_disconnect(connection_); }

    std::vector<FoundWindow> list() {
        std::vector<FoundWindow> found;
        walk(root_, false, found);
        return found;
    }
    std::optional<FoundWindow> dockedIcon() {
        for (const auto& window : list()) {
            if (window.dockedInTray) return window;
        }
        return std::nullopt;
    }
    bool hasPopupMenu() {
        for (const auto& window : list()) {
            if (window.popupMenu) return true;
        }
        return false;
    }
    // Viewable program windows other than the tray icon and popup menus.
    int otherWindowCount() {
        int count = 0;
        for (const auto& window : list()) count += !window.dockedInTray && !window.popupMenu;
        return count;
    }

private:
    std::string instanceName(xcb_window_t window) {
        auto reply = xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 64), nullptr);
        std::string name;
        if (reply && xcb_get_property_value_length(reply) > 0) {
            name = std::string(static_cast<const char*>(xcb_get_property_value(reply)));
        }
        free(reply);
        return name;
    }
    void walk(xcb_window_t parent, bool insideTray, std::vector<FoundWindow>& found) {
        auto tree = xcb_query_tree_reply(connection_, xcb_query_tree(connection_, parent), nullptr);
        if (!tree) return;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        const int count = xcb_query_tree_children_length(tree);
        for (int i = 0; i < count; ++i) {
            const xcb_window_t child = children[i];
            auto attributes =
                xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, child), nullptr);
            const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
            const bool overrideRedirect = attributes && attributes->override_redirect;
            free(attributes);
            const std::string name = instanceName(child);
            if (viewable && name == "wraithly") {
                auto geometry = xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, child), nullptr);
                auto origin = xcb_translate_coordinates_reply(
                    connection_, xcb_translate_coordinates(connection_, child, root_, 0, 0), nullptr);
                if (geometry && origin) {
                    found.push_back(FoundWindow{child, origin->dst_x, origin->dst_y, geometry->width, geometry->height,
                                                overrideRedirect, insideTray, overrideRedirect && !insideTray});
                }
                free(geometry);
                free(origin);
            }
            walk(child, insideTray || name == "trayer" || name == "panel", found);
        }
        free(tree);
    }

    xcb_connection_t* connection_;
    xcb_window_t root_ = 0;
};

// The settings file a run starts with; a key left out is not written.
struct ProgramSettings {
    std::optional<bool> showHowToPlayAtLaunch = false;
    std::optional<std::string> spawnFrequency = "possessed";
};

// One run of a program binary.
class ProgramRun {
public:
    explicit ProgramRun(std::string binary) : ProgramRun(std::move(binary), ProgramSettings{}) {}
    ProgramRun(std::string binary, ProgramSettings settings) : binary_(std::move(binary)) {
        QDir(folder_.path()).mkpath(QStringLiteral("home"));
        QDir(folder_.path()).mkpath(QStringLiteral("config/Wraithly"));
        QDir(folder_.path()).mkpath(QStringLiteral("bin"));
        QDir(folder_.path()).mkpath(QStringLiteral("work"));
        QFile::setPermissions(folder_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        if (settings.showHowToPlayAtLaunch || settings.spawnFrequency) {
            QSettings file(settingsPath(), QSettings::IniFormat);
            if (settings.showHowToPlayAtLaunch) file.setValue("showHowToPlayAtLaunch", *settings.showHowToPlayAtLaunch);
            if (settings.spawnFrequency)
                file.setValue("spawnFrequency", QString::fromStdString(*settings.spawnFrequency));
        }
        QFile opener(path("bin/xdg-open"));
        opener.open(QIODevice::WriteOnly);
        opener.write(QStringLiteral("#!/bin/sh\necho \"$1\" >> '%1'\n").arg(path("opened.txt")).toUtf8());
        opener.close();
        opener.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    ~ProgramRun() {
        if (pid_ > 0 && !exitStatus_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    // Sets a variable of the environment that later starts give the program
    // (over the run's own folders); none removes it from that environment.
    void setEnvironment(const std::string& name, std::optional<std::string> value) {
        environmentChanges_.emplace_back(name, std::move(value));
    }

    // Starts the program in the run's working folder ("work"); a second start
    // of the same run shares its folders. Its stderr goes to the given file
    // descriptor, or else to the run's stderr.txt.
    pid_t start(int stderrFd = -1) {
        std::vector<std::string> variables;
        for (char** entry = environ; *entry; ++entry) variables.emplace_back(*entry);
        auto set = [&](const std::string& name, const std::string& value) {
            std::erase_if(variables, [&](const std::string& v) { return v.rfind(name + "=", 0) == 0; });
            variables.push_back(name + "=" + value);
        };
        set("HOME", path("home").toStdString());
        set("XDG_CONFIG_HOME", path("config").toStdString());
        set("XDG_RUNTIME_DIR", folder_.path().toStdString());
        set("WRAITHLY_DISABLE_SCHEDULED_UPDATES", "1");
        set("TZ", "America/New_York");
        set("PATH", path("bin").toStdString() + ":" + std::getenv("PATH"));
        for (const auto& [name, value] : environmentChanges_) {
            std::erase_if(variables, [&](const std::string& v) { return v.rfind(name + "=", 0) == 0; });
            if (value) variables.push_back(name + "=" + *value);
        }
        std::vector<char*> environment;
        for (auto& v : variables) environment.push_back(v.data());
        environment.push_back(nullptr);

        const int errors =
            stderrFd >= 0 ? stderrFd
                          : ::open(path("stderr.txt").toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        const QByteArray directory = path("work").toLocal8Bit();
        const pid_t pid = test_support::spawnProcess(
            {binary_}, {.output = test_support::inherited, .errors = errors, .environment = environment.data(),
                        .directory = directory.constData()});
        if (errors != stderrFd) ::close(errors);
        if (pid_ <= 0) pid_ = pid;
        return pid;
    }

    pid_t pid() const { return pid_; }
    bool isRunning() {
        if (exitStatus_) return false;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            exitStatus_ = test_support::exitStatusOf(status);
            return false;
        }
        return true;
    }
    // The exit status once the program has ended within the time; none otherwise.
    std::optional<int> waitForExit(std::chrono::milliseconds deadline = test_support::defaultDeadline) {
        waitUntil([&] { return !isRunning(); }, deadline);
        return exitStatus_;
    }
    // Waits for another process of this run (a second instance) to end; its exit status.
    std::optional<int> waitForExit(pid_t other, std::chrono::milliseconds deadline) {
        std::optional<int> result;
        waitUntil(
            [&] {
                int status = 0;
                if (waitpid(other, &status, WNOHANG) != other) return false;
                result = test_support::exitStatusOf(status);
                return true;
            },
            deadline);
        return result;
    }

    QString path(const char* relative) const { return folder_.filePath(QString::fromLatin1(relative)); }
    QString settingsPath() const { return path("config/Wraithly/Wraithly.conf"); }
    QString setting(const char* key) const {
        return QSettings(settingsPath(), QSettings::IniFormat).value(QString::fromLatin1(key)).toString();
    }
    QByteArray readFile(const char* relative) const {
        QFile file(path(relative));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QByteArray errors() const { return readFile("stderr.txt"); }

private:
    std::string binary_;
    std::vector<std::pair<std::string, std::optional<std::string>>> environmentChanges_;
    QTemporaryDir folder_;
    pid_t pid_ = -1;
    std::optional<int> exitStatus_;
};

// Waits for the icon to dock; it is there for the rest of the run.
inline std::optional<FoundWindow> waitForDockedIcon(ProgramWindows& windows) {
    std::optional<FoundWindow> icon;
    waitUntil([&] { return (icon = windows.dockedIcon()).has_value(); }, 15s);
    return icon;
}

// Clicks a mouse button at the centre of a window.
inline void clickOn(const FoundWindow& window, int button) {
    run({"xdotool", "mousemove", std::to_string(window.x + window.width / 2),
         std::to_string(window.y + window.height / 2), "click", std::to_string(button)});
}

inline void pressKeys(std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        run({"xdotool", "key", key});
        runEventLoop(150ms);
    }
}

}  // namespace wraithly::program_testing
