// A file and its folder watched together, as settings editors and packaging
// tools change them.
#include <gtest/gtest.h>

#include <QFile>

#include <cstdio>
#include <functional>
#include <memory>

#include "Platform/FileWatch.hpp"
#include "Support/StandInFiles.hpp"
#include "Support/X11Session.hpp"

namespace wraithly {
namespace {

using namespace std::chrono_literals;
using test_support::runEventLoop;
using test_support::waitUntil;

class WatchedFile : public ::testing::Test, protected test_support::StandInFiles {
protected:
    void SetUp() override { ASSERT_TRUE(isValid()); }

    // Whether the watch reports a change of the file (its own path, or the
    // folder's empty one) after `change`.
    bool reportsChangeAfter(int& reports, const std::function<void()>& change) {
        // Only reports counted after change() satisfy the wait, which gives up after 15 s.
        const int before = reports;
        change();
        return waitUntil([&] { return reports > before; }, 15s);
    }

    test_support::ScopedApplication application;
};

TEST_F(WatchedFile, ReportsEveryWayTheFileChangesAndKeepsWatchingIt) {
    // Any leftover file is removed, so the first case covers a file that appears only after the
    // watch has begun.
    QFile::remove(path("settings"));
    int reports = 0;
    // Reports for other paths are ignored; both the folder's report and the file's own report
    // count as a change.
    FileWatch watch({path("settings")}, [&](const QString& changed) {
        if (changed.isEmpty() || changed == path("settings")) ++reports;
    });
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"made after the watch began", [&] { write("settings", "a"); }},
        {"written in place", [&] { write("settings", "bb"); }},
        {"replaced by a rename", [&] { replace("settings", "ccc"); }},
        {"replaced once more: the new file is watched", [&] { replace("settings", "dddd"); }},
        {"written in place after a replacement", [&] { write("settings", "e"); }},
        {"removed", [&] { QFile::remove(path("settings")); }},
        {"made again", [&] { write("settings", "f"); }},
    };
    // The cases run in order and each relies on the state the one before it left; "made again",
    // for example, needs the removal before it.
    for (const Case& c : cases) {
        EXPECT_TRUE(reportsChangeAfter(reports, c.change)) << c.what;
        // Changes come in bursts (a folder and its file); let one settle.
        runEventLoop(50ms);
    }
}

TEST_F(WatchedFile, TheHandlerMayStopOrDestroyItsWatch) {
    write("stopped", "a");
    write("destroyed", "a");
    int stops = 0;
    std::unique_ptr<FileWatch> stopping;
    // stop() is called from inside the watch's own handler; the later replacement must then bring
    // no second report.
    stopping = std::make_unique<FileWatch>(QStringList{path("stopped")}, [&](const QString&) {
        ++stops;
        stopping->stop();
    });
    int destroys = 0;
    std::unique_ptr<FileWatch> destroying;
    destroying = std::make_unique<FileWatch>(QStringList{path("destroyed")}, [&](const QString&) {
        ++destroys;
        // Resetting the pointer destroys the FileWatch while its handler is still running; the
        // counts staying at 1 after the replacements show that neither handler is called again.
        destroying.reset();
    });
    write("stopped", "bb");
    write("destroyed", "bb");
    ASSERT_TRUE(waitUntil([&] { return stops == 1 && destroys == 1; }));
    replace("stopped", "ccc");
    replace("destroyed", "ccc");
    // 150 ms of event loop gives any stray report time to arrive before the counts are checked.
    runEventLoop(150ms);
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(destroys, 1);
    EXPECT_FALSE(destroying);
}

}  // namespace
}  // namespace wraithly
