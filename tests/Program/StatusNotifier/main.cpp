#include <gtest/gtest.h>
#include <QCoreApplication>

// These tests run inside scripts/x11-session --tray sni: one event loop for
// their D-Bus calls.
int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
