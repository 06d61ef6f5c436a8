// Under tests, a reported issue fails the running test at the place it names.
#include <gtest/gtest.h>

#include "Runtime/IssueReporter.hpp"

namespace {

struct FailOnIssue {
    FailOnIssue() {
        wraithly::setIssueHandler([](const wraithly::Issue& issue) {
            ADD_FAILURE_AT(issue.location.file_name(), static_cast<int>(issue.location.line())) << issue.message;
        });
    }
} failOnIssue;

}  // namespace
