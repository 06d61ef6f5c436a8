#pragma once

// Stand-in files for the watchers: a temporary folder whose files the tests
// write and replace the way packaging tools and settings editors do.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <ctime>

namespace wraithly::test_support {

class StandInFiles {
public:
    bool isValid() const { return folder_.isValid(); }

    QString folder() const { return folder_.path(); }

    QString path(const char* name) const { return folder_.filePath(QString::fromLatin1(name)); }

    void write(const char* name, const QByteArray& content) const {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

    // A new file renamed over the old one in one step.
    void replace(const char* name, const QByteArray& content) const {
        const QString temporary = path(name) + QStringLiteral(".new");
        QFile file(temporary);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        ASSERT_EQ(std::rename(temporary.toLocal8Bit().constData(), path(name).toLocal8Bit().constData()), 0);
    }

private:
    QTemporaryDir folder_;
};

// Stand-in files that name the system time zone, as /etc/localtime and
// /etc/timezone do, in a folder of their own.
class StandInZoneFiles : public ::testing::Test, protected StandInFiles {
protected:
    void SetUp() override {
        ASSERT_TRUE(isValid());
        write("localtime", "zone A");
        write("timezone", "Europe/Berlin\n");
    }

    QStringList timeZonePaths() const { return {path("localtime"), path("timezone")}; }
};

// The wall-clock time `delay` from now.
inline timespec realtimeIn(std::chrono::milliseconds delay) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const long long nanoseconds = now.tv_nsec + std::chrono::nanoseconds(delay).count();
    return {now.tv_sec + static_cast<time_t>(nanoseconds / 1000000000), static_cast<long>(nanoseconds % 1000000000)};
}

}  // namespace wraithly::test_support
