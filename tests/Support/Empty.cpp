// Keeps the support library non-empty while it has no shared fixtures yet.
namespace wraithly::test_support {}
