#pragma once

#include <functional>
#include <memory>

class QSocketNotifier;

namespace wraithly {

// Turns SIGTERM, SIGINT and SIGHUP into a call on the main thread, through a
// self-pipe: the signal handler only writes the signal number into the pipe,
// and the event loop reads it. Install the handlers as early as possible;
// until a TerminationSignals object exists, signals wait in the pipe.
class TerminationSignals {
public:
    // Creates the pipe and installs the handlers once; later calls do nothing.
    // Answers whether the pipe is made; the handlers the system accepts are
    // then in place. A pipe or a handler the system refuses is reported once
    // through reportPlatformFailure: a signal without its handler ends the
    // program at once, as it does by default.
    static bool install();

    // Keeps SIGPIPE from ending the program: a write to a pipe whose reader
    // has gone (stderr, a socket) then only fails with EPIPE, and what was
    // written is dropped. A handler that does nothing is used rather than
    // SIG_IGN, because the disposition of a caught signal goes back to the
    // default in programs started from here, whereas an ignored one would be
    // inherited by them. Call it before anything is written.
    static void ignoreBrokenPipes();

    // Calls `onSignal` with the signal number for each signal that arrives
    // while this object lives (also for those that arrived before it). Needs
    // a running Qt event loop; installs the handlers when needed.
    explicit TerminationSignals(std::function<void(int)> onSignal);
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

private:
    void drain();

    std::function<void(int)> onSignal_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace wraithly
