/*
 * Entry point handing the command line to the shared runTests.
 */
#include "OverlayX11/OverlayX11Support.hpp"

int main(int argc, char** argv) { return wraithly::overlay_test::runTests(argc, argv); }
