// A build configured with a telemetry service on 127.0.0.1 counts its launch
// with exactly one upload and then sends nothing more.
#include <gtest/gtest.h>

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include "Program/ProgramTestSupport.hpp"

namespace wraithly {
namespace {

using namespace program_testing;

// Reads HTTP requests with Content-Length bodies and answers each with 200.
class LoopbackService {
public:
    explicit LoopbackService(quint16 port) {
        listening_ = server_.listen(QHostAddress::LocalHost, port);
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { read(socket); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    bool isListening() const { return listening_; }
    const std::vector<QByteArray>& requests() const { return requests_; }

private:
    void read(QTcpSocket* socket) {
        QByteArray& buffer = buffers_[socket];
        buffer += socket->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0) return;
        qsizetype length = 0;
        for (const QByteArray& line : buffer.left(end).split('\n')) {
            if (line.toLower().startsWith("content-length:")) length = line.mid(15).trimmed().toLongLong();
        }
        if (buffer.size() < end + 4 + length) return;
        requests_.push_back(buffer.left(end + 4 + length));
        buffer.remove(0, end + 4 + length);
        socket->write("HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        socket->disconnectFromHost();
    }

    QTcpServer server_;
    bool listening_ = false;
    std::map<QTcpSocket*, QByteArray> buffers_;
    std::vector<QByteArray> requests_;
};

TEST(LaunchTelemetry, ExactlyOneUploadAtLaunchThenNothing) {
    LoopbackService service(WRAITHLY_LOOPBACK_TELEMETRY_PORT);
    ASSERT_TRUE(service.isListening()) << "port " << WRAITHLY_LOOPBACK_TELEMETRY_PORT << " is taken";
    ProgramRun program(WRAITHLY_LOOPBACK_TELEMETRY_BINARY);
    program.start();

    ASSERT_TRUE(waitUntil([&] { return !service.requests().empty(); }, 10s)) << "the launch is counted";
    const QByteArray& upload = service.requests().front();
    EXPECT_TRUE(upload.startsWith("POST /api/v1/count ")) << upload.left(80).toStdString();
    EXPECT_TRUE(upload.contains("\"app_launch\"")) << upload.toStdString();
    EXPECT_TRUE(upload.contains("\"org.wraithly.Wraithly\"")) << upload.toStdString();

    // Longer than the library's 5 s batch window: no periodic upload follows.
    runEventLoop(7s);
    EXPECT_EQ(service.requests().size(), 1u);
    EXPECT_TRUE(program.isRunning());
    kill(program.pid(), SIGTERM);
    EXPECT_EQ(program.waitForExit(), std::optional<int>(0));
    EXPECT_EQ(service.requests().size(), 1u) << "quitting sends nothing either";
    EXPECT_EQ(program.errors(), QByteArray());
}

// The launch stores the installation token in the settings file. A lock file
// that cannot be taken (here a folder in its place) holds that write for half
// a second at most: the launch is still counted, the failure is one line on
// stderr, and a termination signal still ends the program.
TEST(LaunchTelemetry, ASettingsLockThatCannotBeTakenHoldsNeitherTheLaunchNorTheEnd) {
    LoopbackService service(WRAITHLY_LOOPBACK_TELEMETRY_PORT);
    ASSERT_TRUE(service.isListening()) << "port " << WRAITHLY_LOOPBACK_TELEMETRY_PORT << " is taken";
    ProgramRun program(WRAITHLY_LOOPBACK_TELEMETRY_BINARY);
    ASSERT_TRUE(QDir().mkpath(program.settingsPath() + ".lock"));
    program.start();

    ASSERT_TRUE(waitUntil([&] { return !service.requests().empty(); }, 10s)) << "the launch is counted";
    kill(program.pid(), SIGTERM);
    EXPECT_EQ(program.waitForExit(), std::optional<int>(0));
    const QByteArray expected = "wraithly: cannot write the settings file " + program.settingsPath().toUtf8() +
                                ": its lock file " + program.settingsPath().toUtf8() + ".lock could not be taken";
    EXPECT_TRUE(program.errors().startsWith(expected)) << program.errors().toStdString();
    EXPECT_EQ(program.errors().count('\n'), 1) << program.errors().toStdString();
}

}  // namespace
}  // namespace wraithly
