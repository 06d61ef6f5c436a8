#include <gtest/gtest.h>
#include <QApplication>

// The program tests run inside scripts/x11-session: one QApplication on its
// display (for the loopback server's event loop and the desktop opener).
int main(int argc, char** argv) {
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
