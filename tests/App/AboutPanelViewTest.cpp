/*
 * Renders the About panel off screen and checks its geometry, colours, verbatim texts and keyboard
 * focus. showPanel builds the dialog through AboutPanelController::makeWindow, shows it and grabs
 * an image with test_support::render, so every test must call it before reading panel, image or
 * the lookups. Labels are found by their exact text, and the icon and support link by object name,
 * so changing either breaks the lookups. The layout numbers checked are a 420 width, 56 side
 * insets, a 112-pixel icon frame at top 52, 14 pixels between items and 38 below the last one.
 */
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLabel>

#include "App/Panels/AboutPanelController.hpp"
#include "App/Panels/IconView.hpp"
#include "App/Style/Palette.hpp"
#include "PanelTestSupport.hpp"

namespace wraithly {
namespace {

using test_support::closestDistance;
using test_support::over;
using test_support::panelGradientAt;
using test_support::rectIn;

// An About panel with a given icon, shown off screen.
class AboutPanelRender : public testing::Test {
protected:
    // Widgets can only be made once a QApplication exists; ensureApplication creates one only if
    // none exists yet, and then keeps it.
    void SetUp() override { test_support::ensureApplication(); }

    // The default content is the fallback content of an empty dictionary, whose texts the tests
    // then look up by value.
    void showPanel(const QImage& icon, AboutPanelContent content = AboutPanelContent::fromInformation({})) {
        panel = AboutPanelController::makeWindow(content, icon);
        panel->show();
        image = test_support::render(panel.get());
    }

    // Returns the first label whose text matches exactly, or nullptr; callers check for null
    // before use.
    QLabel* label(const QString& text) const {
        for (auto* found : panel->findChildren<QLabel*>()) {
            if (found->text() == text) return found;
        }
        return nullptr;
    }

    QWidget* iconView() const { return panel->findChild<QWidget*>(QStringLiteral("wraithly.about.icon")); }
    QLabel* supportLink() const { return panel->findChild<QLabel*>(QStringLiteral("wraithly.about.support")); }

    std::unique_ptr<QDialog> panel;
    QImage image;
};

// A one-colour icon, so that any pixel inside the drawn icon can be compared with a single colour.
QImage solid(QSize size, QColor colour) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

TEST_F(AboutPanelRender, WindowIs420WideWithTitleAndCloseButtonOnly) {
    showPanel(solid({64, 64}, Palette::orange()));
    EXPECT_EQ(panel->width(), 420);
    EXPECT_EQ(image.width(), 420);
    // The texts sit between the top margin, the icon and the bottom margin, so the height must
    // exceed those three together: 52 + 112 + 38 = 202.
    EXPECT_GT(panel->height(), 52 + 112 + 38);
    // Equal minimum and maximum sizes make the window a fixed size that cannot be resized.
    EXPECT_EQ(panel->minimumSize(), panel->maximumSize());
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("About Wraithly"));
    EXPECT_EQ(panel->objectName(), QStringLiteral("wraithly.about.window"));
    const Qt::WindowFlags flags = panel->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    test_support::keepRender(image, QStringLiteral("about"));
}

TEST_F(AboutPanelRender, ItemsComeInOrderCentredWithTheirSpacing) {
    showPanel(solid({64, 64}, Palette::orange()));
    const QRect icon = rectIn(iconView(), panel.get());
    // 154 = (420 - 112) / 2, so the icon frame is centred horizontally.
    EXPECT_EQ(icon, QRect(154, 52, 112, 112));

    const auto content = AboutPanelContent::fromInformation({});
    const QWidget* items[] = {iconView(), label(content.applicationName),
                              label(QStringLiteral("Version 1.0.0 (Build 1)")), supportLink(),
                              label(content.copyright)};
    for (const QWidget* item : items) ASSERT_NE(item, nullptr);
    for (std::size_t i = 1; i < std::size(items); ++i) {
        const QRect above = rectIn(items[i - 1], panel.get());
        const QRect below = rectIn(items[i], panel.get());
        // QRect::bottom() is the last row inside the rectangle, so bottom() + 1 is the first row
        // below it; consecutive items must have exactly 14 empty rows between them.
        EXPECT_EQ(below.top() - (above.bottom() + 1), 14) << "between items " << i - 1 << " and " << i;
        // Every item lies inside the 56-point side insets.
        EXPECT_GE(below.left(), 56);
        EXPECT_LE(below.right() + 1, 420 - 56);
    }
    EXPECT_EQ(panel->height() - (rectIn(items[4], panel.get()).bottom() + 1), 38);
}

TEST_F(AboutPanelRender, IconIsScaledToFitKeepingItsShape) {
    // A wide icon fills the frame's width and half its height, centred.
    showPanel(solid({128, 64}, Palette::orange()));
    const QRect frame(154, 52, 112, 112);
    // A 128 by 64 icon scaled into the 112 frame becomes 112 by 56, filling rows 80 to 135. Its
    // centre and a point 2 pixels in from the frame's left edge are therefore icon pixels, while
    // row 62 lies above the icon and must show only the gradient.
    EXPECT_LE(test_support::colourDistance(image.pixelColor(frame.center()), Palette::orange()), 2);
    EXPECT_LE(test_support::colourDistance(image.pixelColor(frame.left() + 2, frame.center().y()), Palette::orange()),
              2);
    const QPoint aboveIcon(frame.center().x(), frame.top() + 10);
    EXPECT_LE(test_support::colourDistance(image.pixelColor(aboveIcon), panelGradientAt(image.size(), aboveIcon)), 3);
}

TEST_F(AboutPanelRender, MissingIconDrawsNothing) {
    // A null image leaves the frame empty, so its centre shows the background gradient.
    showPanel(QImage());
    const QPoint centre = QRect(154, 52, 112, 112).center();
    EXPECT_LE(test_support::colourDistance(image.pixelColor(centre), panelGradientAt(image.size(), centre)), 3);
}

TEST_F(AboutPanelRender, BackgroundIsTheDiagonalGradient) {
    showPanel(solid({64, 64}, Palette::orange()));
    const QSize size = image.size();
    // Sample points lie near all four corners and in the upper middle. The top-left corner must
    // also match Palette::night, the colour the gradient starts from.
    const QPoint points[] = {{1, 1},
                             {size.width() - 2, size.height() - 2},
                             {size.width() - 20, 20},
                             {20, size.height() - 20},
                             {size.width() / 2 + 40, 30}};
    for (const QPoint& p : points) {
        EXPECT_LE(test_support::colourDistance(image.pixelColor(p), panelGradientAt(size, p)), 3)
            << "at " << p.x() << "," << p.y();
    }
    EXPECT_LE(test_support::colourDistance(image.pixelColor(1, 1), Palette::night()), 3);
}

TEST_F(AboutPanelRender, TextsInTheirColours) {
    showPanel(solid({64, 64}, Palette::orange()));
    const auto content = AboutPanelContent::fromInformation({});
    // The core of a glyph shows the text colour laid over the gradient below it.
    auto expectTextColour = [&](const QWidget* item, QColor colour, double opacity) {
        const QRect region = rectIn(item, panel.get());
        const QColor background = panelGradientAt(image.size(), region.center());
        EXPECT_LE(closestDistance(image, region, over(colour, opacity, background)), 6)
            << item->objectName().toStdString();
    };
    expectTextColour(label(content.applicationName), Palette::ghostWhite(), 1.0);
    expectTextColour(label(content.versionLine()), Palette::ghostWhite(), 0.82);
    expectTextColour(supportLink(), Palette::green(), 1.0);
    expectTextColour(label(content.copyright), Palette::ghostWhite(), 0.68);
    // Nothing in the version line is brighter than its own colour.
    const QRect version = rectIn(label(content.versionLine()), panel.get());
    // If any pixel of the version line came within 20 of full ghost white, that line would be
    // drawn brighter than its 0.82 opacity allows.
    EXPECT_GT(closestDistance(image, version, Palette::ghostWhite()), 20);
}

TEST_F(AboutPanelRender, ShowsTheContentVerbatim) {
    // The texts are shown as given: the markup in the name stays literal text, and an empty build
    // version leaves "(Build )" in the version line.
    AboutPanelContent content = AboutPanelContent::fromInformation({});
    content.applicationName = QStringLiteral("<b>Wraithly</b>");
    content.buildVersion = QString();
    showPanel(QImage(), content);
    EXPECT_NE(label(QStringLiteral("<b>Wraithly</b>")), nullptr);
    EXPECT_NE(label(QStringLiteral("Version 1.0.0 (Build )")), nullptr);
    ASSERT_NE(supportLink(), nullptr);
    EXPECT_TRUE(supportLink()->text().contains(QStringLiteral("Support Wraithly…")));
    // The link's text holds both its visible label and the URL itself, so both are checked with
    // contains rather than equality.
    EXPECT_TRUE(supportLink()->text().contains(content.supportURL.toString()));
}

TEST_F(AboutPanelRender, SupportLinkNeverTakesTheKeyboardFocus) {
    // Return in the panel must not open the support page behind the user's back.
    showPanel(QImage());
    panel->activateWindow();
    QApplication::processEvents();
    // Focus is checked before each of three Tab presses, so the support link may never hold focus,
    // either at the start or while focus moves through the panel.
    for (int i = 0; i < 3; ++i) {
        EXPECT_NE(QApplication::focusWidget(), supportLink());
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(panel.get(), &tab);
    }
}

}  // namespace
}  // namespace wraithly
