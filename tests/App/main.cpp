#include <memory>

#include <gtest/gtest.h>
#include <QApplication>
#include <QTemporaryDir>

// Every test runs in one QApplication on the offscreen platform, with its own
// empty configuration and runtime folders, so that no test reads or writes the
// user's settings.
int main(int argc, char** argv) {
    QTemporaryDir config;
    QTemporaryDir runtime;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    GTEST_FLAG_SET(death_test_style, "threadsafe");

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("WraithlyAppTests"));
    QApplication::setQuitOnLastWindowClosed(false);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
