#include <gtest/gtest.h>
#include <QApplication>

// The end-to-end tests run inside scripts/x11-session: one QApplication on
// its display, for the event loop the waits turn.
int main(int argc, char** argv) {
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
