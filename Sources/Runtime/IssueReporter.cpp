/*
 * Keeps one process-wide issue handler behind a mutex, starting as a stderr warning. Reporting
 * copies the handler under the lock and calls it outside the lock, so a handler may itself report
 * or replace the handler.
 */
#include "Runtime/IssueReporter.hpp"

#include <cstdio>
#include <mutex>

namespace wraithly {
namespace {

void warn(const Issue& issue) {
    std::fprintf(stderr, "wraithly: %s (%s:%u)\n", issue.message.c_str(), issue.location.file_name(),
                 static_cast<unsigned>(issue.location.line()));
}

struct Reporter {
    std::mutex mutex;
    IssueHandler handler = warn;
};

Reporter& reporter() {
    static Reporter instance;
    return instance;
}

}  // namespace

void reportEndedWithError(const std::string& what, std::exception_ptr error) {
    // Rethrows only to read the message: a std::exception contributes its what(), anything else is
    // reported as unknown.
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        reportIssue(what + " ended with an error: " + e.what());
    } catch (...) {
        reportIssue(what + " ended with an unknown error");
    }
}

void reportIssue(std::string message, std::source_location location) {
    IssueHandler handler;
    {
        std::lock_guard lock(reporter().mutex);
        handler = reporter().handler;
    }
    if (handler) handler(Issue{std::move(message), location});
}

IssueHandler setIssueHandler(IssueHandler handler) {
    std::lock_guard lock(reporter().mutex);
    auto previous = std::move(reporter().handler);
    // An empty handler falls back to the stderr warning.
    reporter().handler = handler ? std::move(handler) : IssueHandler(warn);
    return previous;
}

std::vector<Issue> collectIssues(const std::function<void()>& body) {
    std::vector<Issue> issues;
    auto previous = setIssueHandler([&issues](const Issue& issue) { issues.push_back(issue); });
    // The previous handler is restored on both the normal and the throwing path, so collection
    // stops once body ends.
    try {
        body();
    } catch (...) {
        setIssueHandler(std::move(previous));
        throw;
    }
    setIssueHandler(std::move(previous));
    return issues;
}

}  // namespace wraithly
