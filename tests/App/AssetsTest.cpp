#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>

#include <memory>

#include "Assets/WraithlyAssets.hpp"

using namespace wraithly;

namespace {

class Assets : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Icons turn into pixmaps only with a GUI application.
        if (!QCoreApplication::instance()) application_ = std::make_unique<QGuiApplication>(argc_, argv_);
    }
    // Gone before the program's static objects are: a GUI application
    // destroyed at exit crashes.
    static void TearDownTestSuite() { application_.reset(); }

    static inline int argc_ = 1;
    static inline char name_[] = "assets-test";
    static inline char* argv_[] = {name_, nullptr};
    static inline std::unique_ptr<QGuiApplication> application_;
};

TEST_F(Assets, EveryPictureIsShipped) {
    const struct {
        const char* name;
        int side;
    } pictures[] = {
        {"CircuitryTexture", 256}, {"StatusItemIcon-16", 16}, {"StatusItemIcon-22", 22}, {"StatusItemIcon-24", 24},
        {"StatusItemIcon-32", 32}, {"StatusItemIcon-48", 48}, {"AppIcon-16", 16},        {"AppIcon-256", 256},
        {"MenuShield-16", 16},     {"MenuFade-16", 16},       {"MenuFreeze-16", 16},     {"MenuFreeze-32", 32},
    };
    for (const auto& picture : pictures) {
        const QImage image = assetImage(picture.name);
        ASSERT_FALSE(image.isNull()) << picture.name;
        EXPECT_EQ(image.size(), QSize(picture.side, picture.side)) << picture.name;
    }
    // The texture is opaque everywhere: the crack shows no holes through it.
    const QImage texture = assetImage("CircuitryTexture").convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < texture.height(); y += 7) {
        for (int x = 0; x < texture.width(); x += 7) ASSERT_EQ(qAlpha(texture.pixel(x, y)), 255);
    }
}

TEST_F(Assets, TrayIconHasADrawingForEachSize) {
    const QIcon icon = assetIcon("StatusItemIcon");
    ASSERT_FALSE(icon.isNull());
    for (int size : {16, 22, 24, 32, 48}) {
        EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size))) << size;
        // Crisp: the pixmap at that size is the drawing made for it, not a scaled one.
        const QImage drawn = icon.pixmap(QSize(size, size), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
        EXPECT_EQ(drawn, assetImage(QString("StatusItemIcon-%1").arg(size)).convertToFormat(QImage::Format_ARGB32))
            << size;
    }
    for (const char* name : {"AppIcon", "MenuShield", "MenuFade", "MenuFreeze"}) EXPECT_FALSE(assetIcon(name).isNull());
}

TEST_F(Assets, AMissingPictureIsNothingAndDoesNotStopTheProgram) {
    EXPECT_TRUE(assetImage("NoSuchPicture").isNull());
    EXPECT_TRUE(assetIcon("NoSuchPicture").isNull());
    initWraithlyAssets();
    initWraithlyAssets();
    EXPECT_FALSE(assetImage("CircuitryTexture").isNull());
}

}  // namespace
