/*
 * Tests the How-to-Play panel: the fixed list of four steps, the geometry and colours of the panel
 * rendered off screen, wrapping of its texts at the normal and at an enlarged application font,
 * and that the step marks come out as colour emoji. The fixture binds a HowToPlayView to the
 * show-at-launch setting of an in-memory store, puts it in the window from
 * HowToPlayPanelController::makeWindow, shows that window and renders it to an image that the
 * tests sample pixel by pixel. Widgets are found by object name or by their exact label text, and
 * all rectangles are taken in panel coordinates so that nested layouts compare directly.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include "App/Panels/EmojiMarkView.hpp"
#include "App/Panels/HowToPlayPanelController.hpp"
#include "App/Panels/HowToPlayStep.hpp"
#include "App/Style/Palette.hpp"
#include "Features/WraithlySettings.hpp"
#include "PanelTestSupport.hpp"

namespace wraithly {
namespace {

using test_support::closestDistance;
using test_support::colourDistance;
using test_support::over;
using test_support::panelGradientAt;
using test_support::rectIn;

// Passes the length explicitly, so the view needs no terminating null.
QString qt(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

// The expected marks are built from UCS-4 code points; two of them carry the variation selector
// U+FE0F, so a mark without it fails the comparison.
TEST(HowToPlayStep, TheFourStepsInOrder) {
    ASSERT_EQ(HowToPlayStep::all.size(), 4u);
    EXPECT_EQ(qt(HowToPlayStep::all[0].mark), QString::fromUcs4(U"\U0001F47B"));
    EXPECT_EQ(qt(HowToPlayStep::all[1].mark), QString::fromUcs4(U"\U0001F5B1\uFE0F"));
    EXPECT_EQ(qt(HowToPlayStep::all[2].mark), QString::fromUcs4(U"\u2194\uFE0F"));
    EXPECT_EQ(qt(HowToPlayStep::all[3].mark), QString::fromUcs4(U"\U0001F3C6"));
    EXPECT_EQ(HowToPlayStep::all[0].title, "The haunting grows");
    EXPECT_EQ(HowToPlayStep::all[1].title, "They keep their distance");
    EXPECT_EQ(HowToPlayStep::all[2].title, "Break the curse");
    EXPECT_EQ(HowToPlayStep::all[3].title, "Take the challenge");
    EXPECT_EQ(HowToPlayStep::all[3].text, "Each active creature earns 1/64 point per completed minute.");
}

// The How-to-Play panel shown off screen, bound to an in-memory setting.
class HowToPlayRender : public testing::Test {
protected:
    void SetUp() override {
        test_support::ensureApplication();
        store = std::make_shared<InMemorySettingsStore>();
        // doneCount counts the calls of the view's done callback.
        auto* view = new HowToPlayView(WraithlySettings::showHowToPlayAtLaunch(store), [this] { ++doneCount; });
        panel = HowToPlayPanelController::makeWindow(view);
        panel->show();
        image = test_support::render(panel.get());
    }

    // Looks a descendant up by object name, as a QWidget unless a type is given; yields nullptr
    // when nothing matches, so callers assert before use.
    template <class T = QWidget>
    T* child(const QString& name) const {
        return panel->findChild<T*>(name);
    }
    // Returns the first label whose text matches exactly, punctuation included, or nullptr.
    QLabel* label(const QString& text) const {
        for (auto* found : panel->findChildren<QLabel*>()) {
            if (found->text() == text) return found;
        }
        return nullptr;
    }
    // Maps into the panel's coordinates, so widgets in different nested layouts can be compared.
    QRect rectOf(const QWidget* widget) const { return rectIn(widget, panel.get()); }

    std::shared_ptr<InMemorySettingsStore> store;
    int doneCount = 0;
    std::unique_ptr<QDialog> panel;
    QImage image;
};

TEST_F(HowToPlayRender, WindowIs560WideWithTitleAndCloseButtonOnly) {
    EXPECT_EQ(panel->width(), 560);
    EXPECT_EQ(image.width(), 560);
    EXPECT_EQ(panel->minimumSize(), panel->maximumSize());
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("How to Play Wraithly"));
    EXPECT_EQ(panel->objectName(), QStringLiteral("wraithly.howToPlay.window"));
    const Qt::WindowFlags flags = panel->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    test_support::keepRender(image, QStringLiteral("how-to-play"));
}

TEST_F(HowToPlayRender, ItemsComeInOrderWithinTheInsets) {
    const QLabel* welcome = label(QStringLiteral("Welcome to Wraithly"));
    const QLabel* cursed = label(QStringLiteral("Your pointer has been cursed."));
    const QLabel* footnote =
        label(QStringLiteral("Power-ups appear in the menu and temporarily shield, fade, or freeze the swarm."));
    const auto* box = child<QCheckBox>(QStringLiteral("wraithly.howToPlay.showAtLaunch"));
    const auto* done = child<QPushButton>(QStringLiteral("wraithly.howToPlay.done"));
    for (const QWidget* w : std::initializer_list<const QWidget*>{welcome, cursed, footnote, box, done}) {
        ASSERT_NE(w, nullptr);
    }
    EXPECT_LT(rectOf(welcome).bottom(), rectOf(cursed).top());
    // QRect bottoms are inclusive, so top minus bottom minus 1 counts the empty rows between: here
    // 5.
    EXPECT_EQ(rectOf(cursed).top() - rectOf(welcome).bottom() - 1, 5);
    // The heading's left edge must be at 130, the sum 36 + 76 + 18.
    EXPECT_EQ(rectOf(welcome).left(), 36 + 76 + 18);

    // Tracks the lowest row used so far, starting below the subtitle.
    int previousBottom = rectOf(cursed).bottom();
    for (int i = 0; i < 4; ++i) {
        const auto* mark = child(QStringLiteral("wraithly.howToPlay.step%1.mark").arg(i));
        const auto* title = child<QLabel>(QStringLiteral("wraithly.howToPlay.step%1.title").arg(i));
        const auto* text = child<QLabel>(QStringLiteral("wraithly.howToPlay.step%1.text").arg(i));
        ASSERT_TRUE(mark && title && text) << i;
        EXPECT_EQ(title->text(), qt(HowToPlayStep::all[i].title));
        EXPECT_EQ(text->text(), qt(HowToPlayStep::all[i].text));
        // Rows stack downwards; in a row, the mark's top is level with the
        // title's, and the title stands 3 points above the text.
        EXPECT_GT(rectOf(mark).top(), previousBottom) << i;
        EXPECT_EQ(rectOf(mark).top(), rectOf(title).top()) << i;
        EXPECT_EQ(rectOf(text).top() - rectOf(title).bottom() - 1, 3) << i;
        EXPECT_EQ(rectOf(mark).left(), 36);
        EXPECT_EQ(rectOf(mark).width(), 34);
        EXPECT_EQ(rectOf(title).left(), 36 + 34 + 14);
        // Only rows after the first have a fixed 16-row gap; the first need only lie below the
        // subtitle.
        if (i > 0) {
            EXPECT_EQ(rectOf(title).top() - previousBottom - 1, 16) << i;
        }
        // A mark taller than its texts would set the row's bottom, hence the larger of the two.
        previousBottom = std::max(rectOf(text).bottom(), rectOf(mark).bottom());
    }
    EXPECT_EQ(rectOf(footnote).top() - previousBottom - 1, 22);
    EXPECT_LT(rectOf(footnote).bottom(), rectOf(box).top());
    // The footer: the check box at the leading inset, "Done" at the trailing one.
    EXPECT_EQ(rectOf(box).left(), 36);
    // right() + 1 is the exclusive edge, so "Done" ends exactly at 524, the trailing inset.
    EXPECT_EQ(rectOf(done).right() + 1, 560 - 36);
    // Measured from whichever footer widget reaches lower, so unequal heights of box and button
    // still leave 28 rows.
    EXPECT_EQ(panel->height() - std::max(rectOf(box).bottom(), rectOf(done).bottom()) - 1, 28);
}

TEST_F(HowToPlayRender, LongTextsWrapAndAreNeverCut) {
    for (auto* text : panel->findChildren<QLabel*>()) {
        ASSERT_TRUE(text->wordWrap()) << text->text().toStdString();
        // heightForWidth is the height the wrapped text needs at the label's current width;
        // anything smaller would cut off lines.
        EXPECT_GE(text->height(), text->heightForWidth(text->width())) << text->text().toStdString();
        EXPECT_LE(rectOf(text).right() + 1, 560 - 36) << text->text().toStdString();
    }
}

// Enlarging the font by 1.6 forces wrapping without changing the texts.
TEST(HowToPlayLayout, LongTextsWrapOntoFurtherLinesWithinTheWidth) {
    test_support::ensureApplication();
    // With a larger application font the step texts no longer fit one line.
    const QFont original = QApplication::font();
    QFont large = original;
    large.setPointSizeF(original.pointSizeF() * 1.6);
    QApplication::setFont(large);
    auto* view =
        new HowToPlayView(WraithlySettings::showHowToPlayAtLaunch(std::make_shared<InMemorySettingsStore>()), [] {});
    auto panel = HowToPlayPanelController::makeWindow(view);
    panel->show();
    const QImage image = test_support::render(panel.get());
    // Restored right after rendering so that later tests in the same application see the original
    // font.
    QApplication::setFont(original);
    test_support::keepRender(image, QStringLiteral("how-to-play-large-font"));

    EXPECT_EQ(panel->width(), 560);
    int wrapped = 0;
    for (auto* text : panel->findChildren<QLabel*>()) {
        EXPECT_GE(text->height(), text->heightForWidth(text->width())) << text->text().toStdString();
        EXPECT_LE(rectIn(text, panel.get()).right() + 1, 560 - 36) << text->text().toStdString();
        // A label taller than one and a half line spacings holds at least two lines: with a
        // spacing of 20, any height above 30.
        if (text->height() > text->fontMetrics().lineSpacing() * 3 / 2) ++wrapped;
    }
    EXPECT_GE(wrapped, 2);
    // The footer still sits inside the panel, 28 points above its bottom.
    const auto* done = panel->findChild<QWidget*>(QStringLiteral("wraithly.howToPlay.done"));
    EXPECT_EQ(panel->height() - rectIn(done, panel.get()).bottom() - 1, 28);
}

TEST_F(HowToPlayRender, BackgroundDividerAndTextColours) {
    const QSize size = image.size();
    // Corners and edges away from any widget must match the computed panel gradient within a
    // distance of 3.
    for (const QPoint& p : {QPoint(1, 1), QPoint(size.width() - 2, size.height() - 2), QPoint(size.width() - 10, 10),
                            QPoint(10, size.height() / 2)}) {
        EXPECT_LE(colourDistance(image.pixelColor(p), panelGradientAt(size, p)), 3) << p.x() << "," << p.y();
    }
    // Antialiased glyphs blend into the background, so only the closest pixel in the item's region
    // has to match the colour at its opacity over the gradient at the region's centre.
    auto expectTextColour = [&](const QWidget* item, QColor colour, double opacity) {
        ASSERT_NE(item, nullptr);
        const QRect region = rectOf(item);
        EXPECT_LE(closestDistance(image, region, over(colour, opacity, panelGradientAt(size, region.center()))), 6)
            << item->objectName().toStdString();
    };
    expectTextColour(label(QStringLiteral("Welcome to Wraithly")), Palette::ghostWhite(), 1.0);
    expectTextColour(label(QStringLiteral("Your pointer has been cursed.")), Palette::green(), 1.0);
    expectTextColour(child(QStringLiteral("wraithly.howToPlay.step2.title")), Palette::ghostWhite(), 1.0);
    expectTextColour(child(QStringLiteral("wraithly.howToPlay.step2.text")), Palette::ghostWhite(), 0.8);
    expectTextColour(
        label(QStringLiteral("Power-ups appear in the menu and temporarily shield, fade, or freeze the swarm.")),
        Palette::ghostWhite(), 0.72);

    // The divider: one line between the footnote and the footer, ghost white
    // at 0.2 over the gradient, across the column.
    const QRect box = rectOf(child(QStringLiteral("wraithly.howToPlay.showAtLaunch")));
    // The upper of the two footer widgets marks where the footer begins.
    const int footerTop = std::min(box.top(), rectOf(child(QStringLiteral("wraithly.howToPlay.done"))).top());
    int dividerRow = -1;
    // Scans upward at x = 200 for at most 29 rows above the check box and stops at the first row
    // whose colour matches the divider.
    for (int y = box.top() - 1; y > box.top() - 30 && dividerRow < 0; --y) {
        const QPoint p(200, y);
        if (colourDistance(image.pixelColor(p), over(Palette::ghostWhite(), 0.2, panelGradientAt(size, p))) <= 3) {
            dividerRow = y;
        }
    }
    ASSERT_GE(dividerRow, 0);
    EXPECT_EQ(footerTop - dividerRow - 1, 22);
    // The divider must cover the whole column, from 36 to 523 inclusive.
    for (int x : {36, 300, 560 - 37}) {
        const QPoint p(x, dividerRow);
        EXPECT_LE(colourDistance(image.pixelColor(p), over(Palette::ghostWhite(), 0.2, panelGradientAt(size, p))), 3);
    }
    // One pixel beyond each end, at 35 and 524, only the gradient shows.
    for (int x : {35, 560 - 36}) {
        const QPoint p(x, dividerRow);
        EXPECT_LE(colourDistance(image.pixelColor(p), panelGradientAt(size, p)), 3) << x;
    }
}

// The hue of a pixel when it is clearly coloured, -1 when it is grey.
int vividHue(QColor c) { return c.hsvSaturation() > 64 && c.value() > 102 ? c.hsvHue() : -1; }

TEST_F(HowToPlayRender, MarksAreDrawnInColour) {
    // A glyph drawn in one text colour would show only that colour's shades;
    // the colour emoji show hues of their own: the ghost's pink tongue, the
    // arrow's blue key cap, the trophy's gold.
    struct Expected {
        int step;
        int minHue, maxHue;
    };
    // Each range is a band of hues in degrees; step 1 is not sampled here, though the second loop
    // below still checks its glyph for colour.
    for (const Expected e : {Expected{0, 300, 359}, Expected{2, 170, 230}, Expected{3, 10, 60}}) {
        const QRect region = rectOf(child(QStringLiteral("wraithly.howToPlay.step%1.mark").arg(e.step)));
        int inRange = 0;
        for (int y = region.top(); y <= region.bottom(); ++y) {
            for (int x = region.left(); x <= region.right(); ++x) {
                const int hue = vividHue(image.pixelColor(x, y));
                if (hue >= e.minHue && hue <= e.maxHue) ++inRange;
            }
        }
        // Eight vivid pixels in range are enough to tell a colour glyph from one drawn in a single
        // text colour.
        EXPECT_GE(inRange, 8) << "step " << e.step;
    }
    for (const auto& step : HowToPlayStep::all) {
        // Rendered alone at 24 pixels with a white pen, a monochrome glyph would be white wherever
        // it is opaque.
        const QImage glyph = renderEmoji(qt(step.mark), 24);
        ASSERT_FALSE(glyph.isNull());
        // Drawn with a white pen; a colour glyph ignores the pen.
        int notWhite = 0;
        for (int y = 0; y < glyph.height(); ++y) {
            for (int x = 0; x < glyph.width(); ++x) {
                const QColor c = QColor::fromRgba(glyph.pixel(x, y));
                // Only fully opaque pixels count, so the antialiased edges of a white glyph cannot
                // add up to the 20 needed.
                if (c.alpha() == 255 && colourDistance(c, Qt::white) > 40) ++notWhite;
            }
        }
        EXPECT_GT(notWhite, 20) << qt(step.mark).toStdString();
    }
}

TEST(EmojiImage, SizedByThePixelSizeNotByFontMetrics) {
    test_support::ensureApplication();
    for (int pixelSize : {16, 32}) {
        // The width and height must stay within a quarter of the pixel size: 12 to 20 for 16, 24
        // to 40 for 32.
        const QImage glyph = renderEmoji(QString::fromUcs4(U"\u2194\uFE0F"), pixelSize);
        ASSERT_FALSE(glyph.isNull());
        EXPECT_NEAR(glyph.width(), pixelSize, pixelSize / 4) << pixelSize;
        EXPECT_NEAR(glyph.height(), pixelSize, pixelSize / 4) << pixelSize;
    }
    // With a device pixel ratio of 2 the pixel width roughly doubles to 32 while the
    // device-independent width stays near 16.
    const QImage doubled = renderEmoji(QString::fromUcs4(U"\U0001F3C6"), 16, 2.0);
    EXPECT_NEAR(doubled.deviceIndependentSize().width(), 16, 4);
    EXPECT_NEAR(doubled.width(), 32, 8);
}

}  // namespace
}  // namespace wraithly
