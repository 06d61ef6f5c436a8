#pragma once

#include <exception>
#include <functional>
#include <source_location>
#include <string>
#include <vector>

namespace wraithly {

// A programming error that the program survives: an endpoint a test value
// leaves unimplemented, a test-store expectation that does not hold. In the
// running program an issue is a warning; under tests it fails the test.
struct Issue {
    std::string message;
    std::source_location location;
};

using IssueHandler = std::function<void(const Issue&)>;

void reportIssue(std::string message, std::source_location location = std::source_location::current());

// Reports that `what` ("An effect", "A background task") ended with `error`,
// naming the exception's message when it has one.
void reportEndedWithError(const std::string& what, std::exception_ptr error);

// Replaces the process-wide handler and returns the previous one.
IssueHandler setIssueHandler(IssueHandler handler);

// Collects the issues reported while `body` runs instead of passing them on.
std::vector<Issue> collectIssues(const std::function<void()>& body);

}  // namespace wraithly
