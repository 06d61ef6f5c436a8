#include <memory>

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QTemporaryDir>

// Every test runs in a QGuiApplication on the offscreen platform, with its own
// empty configuration folder, so that no test reads or writes the user's
// settings. With BEACONRY_TEST_CORE_APPLICATION=1 the process makes a plain
// QCoreApplication instead (a tool without GUI).
int main(int argc, char** argv) {
    QTemporaryDir config;
    QTemporaryDir runtime;  // made with mode 0700, as a runtime folder must be
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    qunsetenv("GTK_THEME");
    qunsetenv("XDG_CURRENT_DESKTOP");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");

    std::unique_ptr<QCoreApplication> app;
    if (qEnvironmentVariable("BEACONRY_TEST_CORE_APPLICATION") == QStringLiteral("1")) {
        app = std::make_unique<QCoreApplication>(argc, argv);
    } else {
        app = std::make_unique<QGuiApplication>(argc, argv);
    }
    QCoreApplication::setApplicationName(QStringLiteral("BeaconryTests"));

    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
