// The real program played through as a user meets it, in one desktop with a
// compositor and a tray: a creature gathers near the parked pointer without
// ever covering it, clicks go through the overlay, a hidden pointer empties
// it, creatures come out of cracks above a full-screen window, a shake drops
// the swarm and the program then rests, the challenge ends in a certificate
// saved under its suggested name and shown again, and the support links of
// the certificate window and the About panel reach the desktop's opener.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QRegularExpression>
#include <QTimeZone>

#include "App/Style/Palette.hpp"
#include "Clients/SupportURL.hpp"
#include "EndToEnd/EndToEndSupport.hpp"
#include "Support/X11Session.hpp"

namespace wraithly {
namespace {

using namespace end_to_end;

const ScreenPoint pointer{960, 600};

// The changed pixel nearest to a point, within a rectangle.
std::optional<ScreenPoint> nearestChangedPixel(const QImage& shot, const QImage& before, ScreenPoint near, QRect area) {
    std::optional<ScreenPoint> best;
    double bestDistance = 1e9;
    area &= shot.rect();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (colourDistance(shot.pixel(x, y), before.pixel(x, y)) <= 24) continue;
            const double d = std::hypot(x - near.x, y - near.y);
            if (d < bestDistance) {
                bestDistance = d;
                best = ScreenPoint{x, y};
            }
        }
    }
    return best;
}

// The window's pixels of one colour (within a small tolerance): where a
// user sees the green link.
std::optional<ScreenPoint> colourCentre(const QImage& shot, const WindowGeometry& window, QColor colour) {
    Changes found;
    for (int y = window.y; y < window.y + window.height; ++y) {
        for (int x = window.x; x < window.x + window.width; ++x) {
            if (colourDistance(shot.pixel(x, y), colour.rgb()) > 30) continue;
            ++found.count;
            found.sumX += x;
            found.sumY += y;
        }
    }
    if (found.count < 20) return std::nullopt;
    return found.centroid();
}

void chooseMenuRow(ProgramWindows& windows, std::initializer_list<const char*> keys) {
    ASSERT_TRUE(openTrayMenu(windows));
    pressKeys(keys);
    pressKeys({"Return"});
}

TEST(Playing, FromTheFirstCreatureToTheCertificate) {
    ProgramRun program(WRAITHLY_BINARY, ProgramSettings{false, "poltergeist"});
    ProgramWindows windows;
    ASSERT_TRUE(startWithPointerAt(program, windows, pointer));
    const QImage empty = rootScreenshot();
    const auto overlay = overlayWindows();
    ASSERT_EQ(overlay.displays.size(), 1u) << "one overlay window for the one display";
    EXPECT_EQ(overlay.displays[0].width, 1920);
    EXPECT_EQ(overlay.displays[0].height, 1080);

    // A creature appears near the parked pointer, and never covers it.
    ASSERT_TRUE(waitForCreatureAround(pointer, empty)) << "no creature within 50 s";
    for (int i = 0; i < 12; ++i) {
        const Changes covered = changesAround(rootScreenshot(), empty, pointer, 0, clearRadius, 0);
        EXPECT_EQ(covered.count, 0) << "pixels within " << clearRadius << " px of the pointer";
        runEventLoop(250ms);
    }

    // Clicks go through the overlay to a window below it: an xmessage whose
    // button lies where a creature is drawn.
    {
        const QImage shot = rootScreenshot();
        const auto creature = nearestChangedPixel(shot, empty, {pointer.x + 45, pointer.y},
                                                  QRect(pointer.x - 160, pointer.y - 160, 321, 321));
        ASSERT_TRUE(creature);
        DesktopProgram message({"xmessage", "-buttons", "ok:7", "-geometry",
                                "+" + std::to_string(creature->x - 16) + "+" + std::to_string(creature->y - 58),
                                "Click-through"});
        const std::string id = findWindow("--class", "Xmessage");
        ASSERT_FALSE(id.empty());
        const auto box = windowGeometry(id);
        ASSERT_TRUE(box);
        run({"xdotool", "mousemove", std::to_string(box->x + 15), std::to_string(box->y + box->height - 14), "click",
             "1"});
        EXPECT_EQ(message.waitForExit(30s), std::optional<int>(7)) << "the button below the overlay was clicked";
    }

    // A hidden pointer empties the overlay: over a window of another
    // application that gives it a blank cursor (as a video player does), the
    // window shows no creature; back over the desktop, the swarm is there.
    parkPointer(pointer);
    ASSERT_TRUE(waitUntil([&] { return countWindows("--class", "Xmessage") == 0; }, 30s));
    {
        test_support::TestDisplay display;
        const xcb_window_t player = display.createWindow(100, 100, 500, 400, false, true);
        display.map(player);
        const auto box = placedWindowGeometry(std::to_string(player));
        ASSERT_TRUE(box) << "the window manager placed the window";
        runEventLoop(1s);  // well past the allowance for a pointer hidden by typing
        const ScreenPoint inside{box->x + box->width / 2, box->y + box->height / 2};
        parkPointer(inside);
        const QRect client(box->x, box->y, box->width, box->height);
        Changes overWindow;
        EXPECT_TRUE(waitUntil(
            [&] {
                const QImage shot = rootScreenshot();
                QImage white(shot.size(), QImage::Format_RGB32);
                white.fill(Qt::white);
                overWindow = changesInside(shot, white, client, {-10000, 0}, 0, 0);
                return overWindow.count == 0;
            },
            30s))
            << "no creature over the window while the pointer is hidden: " << overWindow.count
            << " pixels other than white over the window at " << box->x << "," << box->y << " " << box->width << "x"
            << box->height << ", within " << overWindow.bounds.x() << "," << overWindow.bounds.y() << " "
            << overWindow.bounds.width() << "x" << overWindow.bounds.height();
        parkPointer(pointer);
        EXPECT_TRUE(waitForCreatureAround(pointer, empty, 30s)) << "the swarm shows again with the pointer";
        display.destroy(player);
    }
    // Over a full-screen window, the next creature comes out of a crack
    // inside the display, drawn above that window. (The creatures already
    // there stay within 90 px of the pointer; a crack opens at least 140 px
    // from it.)
    {
        DesktopProgram terminal({"xterm", "-fullscreen", "-bg", "#203020", "-fg", "#203020", "-e", "sleep", "600"});
        const std::string id = findWindow("--class", "XTerm");
        ASSERT_FALSE(id.empty());
        ASSERT_TRUE(waitUntil(
            [&] {
                const auto box = windowGeometry(id);
                return box && box->width == 1920 && box->height == 1080;
            },
            30s))
            << "the terminal fills the display";
        runEventLoop(1s);
        const QImage fullScreen = rootScreenshot();
        std::optional<Changes> entrance;
        EXPECT_TRUE(waitWhileActive(
            [&] {
                const Changes changes =
                    changesInside(rootScreenshot(), fullScreen, QRect(0, 0, 1920, 1080), pointer, 90);
                if (changes.count >= creaturePixels) entrance = changes;
                return entrance.has_value();
            },
            50s, 200ms))
            << "no creature entered within 50 s";
        if (entrance) {
            EXPECT_TRUE(QRect(40, 40, 1840, 1000).contains(entrance->bounds))
                << "first seen at " << entrance->bounds.x() << "," << entrance->bounds.y() << " "
                << entrance->bounds.width() << "x" << entrance->bounds.height()
                << ": inside the display, as a crack, not at an edge";
        }
        terminal.stop();
    }

    // The slowest frequency, so that no creature comes before the certificate.
    chooseMenuRow(windows, {"Down", "Down", "Down", "Down", "Down", "Down"});
    EXPECT_TRUE(waitUntil([&] { return program.setting("spawnFrequency") == "ghostTown"; }, 30s));

    // A shake drops the swarm off the bottom, and the program then rests.
    parkPointer(pointer);
    runEventLoop(1500ms);
    {
        std::vector<std::string> shake{"xdotool"};
        for (int i = 0; i < 8; ++i) {
            const std::vector<std::string> move{"mousemove", std::to_string(pointer.x + (i % 2 ? 0 : 60)),
                                                std::to_string(pointer.y), "sleep", "0.04"};
            shake.insert(shake.end(), move.begin(), move.end());
        }
        run(shake);
        parkPointer(pointer);
    }
    EXPECT_TRUE(
        waitUntil([&] { return changesInside(rootScreenshot(), empty, QRect(0, 40, 1920, 1040)).count == 0; }, 30s))
        << "the swarm is gone";
    runEventLoop(1s);
    const double cpuBefore = cpuSeconds(program.pid());
    runEventLoop(5s);
    const double cpuShare = (cpuSeconds(program.pid()) - cpuBefore) / 5;
    EXPECT_LT(cpuShare, 0.02) << "share of a core with no creature";
    std::printf("CPU after the shake: %.2f %% of a core\n", 100 * cpuShare);

    // The challenge ends in a certificate, saved under its suggested name.
    chooseMenuRow(windows, {"Down"});
    const QDateTime stopped = QDateTime::currentDateTime().toTimeZone(QTimeZone("America/New_York"));
    const std::string certificate = findWindow("--name", "Wraithly Challenge Certificate");
    ASSERT_FALSE(certificate.empty()) << "the certificate window";
    EXPECT_EQ(countWindows("--name", "Wraithly Challenge Certificate"), 1);
    run({"xdotool", "windowactivate", "--sync", certificate});
    pressKeys({"shift+Tab", "space"});  // from Done back to Save
    const std::string dialog = findWindow("--name", "Save As");
    ASSERT_FALSE(dialog.empty()) << "the file dialog";
    runEventLoop(500ms);
    pressKeys({"Return"});  // the suggested name, in the working folder
    QDir work(program.path("work"));
    QStringList saved;
    EXPECT_TRUE(
        waitUntil([&] { return !(saved = work.entryList({QStringLiteral("*.png")}, QDir::Files)).isEmpty(); }, 30s));
    ASSERT_EQ(saved.size(), 1) << saved.join(u' ').toStdString();
    const QRegularExpressionMatch name =
        QRegularExpression(QStringLiteral("^Wraithly-Challenge-(\\d{4}-\\d\\d-\\d\\d-\\d{6})\\.png$")).match(saved[0]);
    ASSERT_TRUE(name.hasMatch()) << saved[0].toStdString();
    QDateTime named = QDateTime::fromString(name.captured(1), QStringLiteral("yyyy-MM-dd-HHmmss"));
    named.setTimeZone(QTimeZone("America/New_York"));
    EXPECT_LE(std::abs(named.secsTo(stopped)), 2) << "the local time of the stop, " << saved[0].toStdString();
    {
        QFile file(work.filePath(saved[0]));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray png = file.readAll();
        ASSERT_GT(png.size(), 33);
        EXPECT_EQ(png.left(8), QByteArray("\x89PNG\r\n\x1a\n", 8));
        EXPECT_EQ(png.mid(12, 4), QByteArray("IHDR"));
        EXPECT_EQ(png.mid(16, 8), QByteArray("\0\0\x04\xb0\0\0\x04\xb0", 8)) << "1200 x 1200";
        EXPECT_EQ(png[24], 8) << "8 bits";
        EXPECT_EQ(png[25], 2) << "RGB";
        const QImage image = QImage::fromData(png, "PNG");
        ASSERT_EQ(image.size(), QSize(1200, 1200));
        EXPECT_LE(colourDistance(image.pixel(3, 3), Palette::night().rgb()), 24) << "the night-coloured corner";
        EXPECT_GT(colourDistance(image.pixel(600, 600), Palette::night().rgb()), 24) << "a drawn middle";
    }

    // The certificate's Support button (from Save, back one) reaches the opener.
    pressKeys({"shift+Tab", "space"});
    const QByteArray support(supportURL().string().c_str());
    EXPECT_TRUE(waitUntil([&] { return program.readFile("opened.txt").trimmed() == support; }, 30s))
        << "opened: " << program.readFile("opened.txt").toStdString();
    pressKeys({"Return"});
    EXPECT_TRUE(waitUntil([&] { return countWindows("--name", "Wraithly Challenge Certificate") == 0; }, 30s))
        << "Return presses Done";

    // The last certificate is shown again, once.
    chooseMenuRow(windows, {"Down"});
    EXPECT_FALSE(findWindow("--name", "Wraithly Challenge Certificate").empty());
    runEventLoop(500ms);
    EXPECT_EQ(countWindows("--name", "Wraithly Challenge Certificate"), 1);
    run({"xdotool", "windowactivate", "--sync", findWindow("--name", "Wraithly Challenge Certificate")});
    pressKeys({"Return"});
    EXPECT_TRUE(waitUntil([&] { return countWindows("--name", "Wraithly Challenge Certificate") == 0; }, 30s));

    // The About panel's green link reaches the opener; a second About keeps one panel.
    chooseMenuRow(windows, {"Up", "Up", "Up", "Up"});
    const std::string about = findWindow("--name", "About Wraithly");
    ASSERT_FALSE(about.empty()) << "the About panel";
    runEventLoop(700ms);
    const auto aboutBox = windowGeometry(about);
    ASSERT_TRUE(aboutBox);
    const auto link = colourCentre(rootScreenshot(), *aboutBox, Palette::green());
    ASSERT_TRUE(link) << "the green support link";
    run({"xdotool", "mousemove", std::to_string(link->x), std::to_string(link->y), "click", "1"});
    EXPECT_TRUE(waitUntil([&] { return program.readFile("opened.txt").trimmed() == support + "\n" + support; }, 30s))
        << "opened: " << program.readFile("opened.txt").toStdString();
    chooseMenuRow(windows, {"Up", "Up", "Up", "Up"});
    runEventLoop(700ms);
    EXPECT_EQ(countWindows("--name", "About Wraithly"), 1);

    kill(program.pid(), SIGTERM);
    EXPECT_EQ(program.waitForExit(), std::optional<int>(0));
    EXPECT_EQ(program.setting("spawnFrequency"), QStringLiteral("ghostTown"));
    EXPECT_EQ(program.errors(), QByteArray()) << "stderr stays quiet";
}

}  // namespace
}  // namespace wraithly
