// Everything the program starts while it plays has ended before it exits.
// Meant for the build with the sanitizers (WRAITHLY_SANITIZE), which report
// at exit any memory still held (a task left suspended keeps its coroutine
// frames, its stream and its timer job) and any misuse on the way out. The
// play lasts more than 45 s, with creatures about and the pointer moving, so
// that the cursor client's polls run all along. The program then ends on a
// busy machine, where it gets the processor only now and then: however long
// each turn of its event loop takes, nothing may be left over.
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <chrono>
#include <cmath>
#include <numbers>
#include <thread>

#include "EndToEnd/EndToEndSupport.hpp"

namespace wraithly {
namespace {

using namespace end_to_end;

const ScreenPoint centre{960, 600};

// What the sanitizers print when they find something.
bool hasSanitizerReport(const QByteArray& errors) {
    for (const char* mark : {"LeakSanitizer", "AddressSanitizer", "runtime error:"}) {
        if (errors.contains(mark)) return true;
    }
    return false;
}

TEST(CleanExit, AfterPlayingTheProgramEndsWithoutASanitizerReport) {
    ProgramRun program(WRAITHLY_BINARY, ProgramSettings{false, "poltergeist"});
    ProgramWindows windows;
    parkPointer(centre);
    QElapsedTimer played;
    played.start();
    program.start();
    ASSERT_TRUE(dockedAndSettled(windows, 30s));
    const QImage empty = rootScreenshot();
    ASSERT_TRUE(waitForCreatureAround(centre, empty, 60s)) << "no creature within 60 s";
    QElapsedTimer withCreatures;
    withCreatures.start();

    // The pointer wanders slowly round a circle (far too slowly for a shake)
    // until the play has lasted 45 s, and at least 10 s with creatures.
    for (int step = 0; played.elapsed() < 45000 || withCreatures.elapsed() < 10000; ++step) {
        const double angle = step * std::numbers::pi / 24;
        parkPointer({centre.x + static_cast<int>(std::lround(80 * std::cos(angle))),
                     centre.y + static_cast<int>(std::lround(80 * std::sin(angle)))});
        runEventLoop(150ms);
    }
    ASSERT_TRUE(program.isRunning());

    kill(program.pid(), SIGTERM);
    // While it ends, the program runs for 2 ms in every 22 (for 10 s at most).
    QElapsedTimer ending;
    ending.start();
    while (program.isRunning() && ending.elapsed() < 10000) {
        kill(program.pid(), SIGSTOP);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        kill(program.pid(), SIGCONT);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The leak check at exit takes a while under the sanitizers.
    EXPECT_EQ(program.waitForExit(60s), std::optional<int>(0));
    const QByteArray errors = program.errors();
    EXPECT_FALSE(hasSanitizerReport(errors)) << errors.toStdString();
}

}  // namespace
}  // namespace wraithly
