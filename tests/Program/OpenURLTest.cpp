// The live openURL on the real desktop platform: true when the URL was handed
// to the desktop's opener found on PATH (which then receives it), false when
// there is no opener.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "App/Panels/AboutPanelController.hpp"
#include "App/Panels/HowToPlayPanelController.hpp"
#include "App/Shell/LiveApplicationClient.hpp"
#include "Clients/Live/QtScheduler.hpp"
#include "Platform/X11Connection.hpp"
#include "Program/ProgramTestSupport.hpp"
#include "Support/Tasks.hpp"

namespace wraithly {
namespace {

using namespace program_testing;

Task<void> storeInto(Task<bool> task, std::shared_ptr<std::optional<bool>> into) {
    into->emplace(co_await std::move(task));
}

std::optional<bool> openURL(const char* text) {
    QtScheduler scheduler;
    // openURL reaches no panel.
    X11Connection connection;
    AboutPanelController about(connection);
    HowToPlayPanelController howToPlay(connection);
    const ApplicationClient client = liveApplicationClient(scheduler, about, howToPlay);
    auto result = std::make_shared<std::optional<bool>>();
    test_support::start(scheduler, storeInto(client.openURL(*URL::parse(text)), result));
    waitUntil([&] { return result->has_value(); }, 30s);
    return *result;
}

// PATH set to the given folders for the length of a test.
struct ScopedPath {
    QByteArray saved = qgetenv("PATH");
    explicit ScopedPath(const QString& folders) { qputenv("PATH", folders.toUtf8()); }
    ~ScopedPath() { qputenv("PATH", saved); }
};

TEST(OpenURL, TheDesktopsOpenerReceivesTheURL) {
    QTemporaryDir folder;
    const QString log = folder.filePath(QStringLiteral("opened.txt"));
    QFile opener(folder.filePath(QStringLiteral("xdg-open")));
    ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
    opener.write(QStringLiteral("#!/bin/sh\necho \"$1\" >> '%1'\n").arg(log).toUtf8());
    opener.close();
    opener.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const ScopedPath path(folder.path() + QStringLiteral(":/usr/bin:/bin"));

    EXPECT_EQ(openURL("https://example.invalid/wraithly.html#support"), std::optional<bool>(true));
    QFile opened(log);
    ASSERT_TRUE(waitUntil([&] { return opened.exists() && opened.size() > 0; }, 30s));
    ASSERT_TRUE(opened.open(QIODevice::ReadOnly));
    EXPECT_EQ(opened.readAll().trimmed(), QByteArray("https://example.invalid/wraithly.html#support"));
}

TEST(OpenURL, WithoutAnOpenerItAnswersFalse) {
    QTemporaryDir empty;
    const ScopedPath path(empty.path());
    EXPECT_EQ(openURL("https://example.invalid/"), std::optional<bool>(false));
}

}  // namespace
}  // namespace wraithly
