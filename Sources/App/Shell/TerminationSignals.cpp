/*
 * Implements the self-pipe. install creates a non-blocking, close-on-exec pipe once and points
 * SIGTERM, SIGINT and SIGHUP at a handler that writes each signal number as one byte. The
 * constructor watches the read end with a QSocketNotifier whose activation calls drain, which
 * empties the pipe and then calls onSignal once per byte, in arrival order. The pipe descriptors
 * are file-scope state shared by every object and outlive them all.
 */
#include "App/Shell/TerminationSignals.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <vector>

#include <QSocketNotifier>

#include "Runtime/PlatformFailures.hpp"

namespace wraithly {

namespace {

// The value -1 means there is no pipe yet. install tests the read end to run only once, and puts
// both ends back to -1 when pipe2 fails.
int pipeFds[2] = {-1, -1};

extern "C" void writeSignalToPipe(int signal) {
    // errno is saved and restored because write may change it while the interrupted code sits
    // between a failing call and its errno check.
    const int savedErrno = errno;
    // Each signal becomes one byte, which is enough for the three numbers handled.
    const unsigned char byte = static_cast<unsigned char>(signal);
    // A full pipe already holds a pending wake-up; losing this byte is harmless.
    [[maybe_unused]] const ssize_t written = ::write(pipeFds[1], &byte, 1);
    errno = savedErrno;
}

extern "C" void ignoreSignal(int) {}

struct TerminationSignal {
    int number;
    const char* name;
};

constexpr TerminationSignal terminationSignals[] = {{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}, {SIGHUP, "SIGHUP"}};

// A signal whose handler is not in place keeps its default: it ends the
// program at once, without the orderly quit.
void reportUninstalled(const char* call, int error, const std::string& signalNames) {
    reportPlatformFailure(std::string(call) + " failed for the termination signals",
                          std::generic_category().message(error) + "; the program ends at once on " + signalNames +
                              " instead of quitting");
}

}  // namespace

void TerminationSignals::ignoreBrokenPipes() {
    struct sigaction action {};
    action.sa_handler = ignoreSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGPIPE, &action, nullptr);
}

bool TerminationSignals::install() {
    if (pipeFds[0] >= 0) return true;
    // Both ends must be non-blocking: the handler must not block on a full pipe, and drain must
    // stop at EAGAIN rather than wait.
    if (::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
        const int error = errno;
        pipeFds[0] = pipeFds[1] = -1;
        reportUninstalled("pipe2", error, "SIGTERM, SIGINT and SIGHUP");
        return false;
    }
    struct sigaction action {};
    action.sa_handler = writeSignalToPipe;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    std::string refused;
    int error = 0;
    // Refusals are collected so that one report names every signal left at its default, with the
    // errno of the last refusal.
    for (const TerminationSignal& signal : terminationSignals) {
        if (::sigaction(signal.number, &action, nullptr) == 0) continue;
        error = errno;
        refused += (refused.empty() ? "" : ", ") + std::string(signal.name);
    }
    if (!refused.empty()) reportUninstalled("sigaction", error, refused);
    // Still true when some handlers were refused, because the pipe exists and the accepted
    // handlers feed it.
    return true;
}

TerminationSignals::TerminationSignals(std::function<void(int)> onSignal) : onSignal_(std::move(onSignal)) {
    if (!install()) return;
    // Reached only when the pipe exists; otherwise notifier_ stays null and no callback ever runs.
    notifier_ = std::make_unique<QSocketNotifier>(pipeFds[0], QSocketNotifier::Read);
    // The notifier is the connection's context object, so the connection goes with it; `this` owns
    // the notifier and therefore outlives the connection.
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] { drain(); });
}

TerminationSignals::~TerminationSignals() = default;

void TerminationSignals::drain() {
    // Bytes are gathered first and callbacks run afterwards, so each wake-up empties the pipe
    // before any callback can act.
    std::vector<int> received;
    unsigned char buffer[64];
    for (;;) {
        const ssize_t count = ::read(pipeFds[0], buffer, sizeof buffer);
        if (count > 0) {
            for (ssize_t i = 0; i < count; ++i) received.push_back(buffer[i]);
            continue;
        }
        // EINTR retries the read. EAGAIN (empty pipe), end of file and any other error end the
        // loop.
        if (count < 0 && errno == EINTR) continue;
        break;
    }
    for (int signal : received) {
        if (onSignal_) onSignal_(signal);
    }
}

}  // namespace wraithly
