/*
 * Builds the How-to-Play content as one column: a header with the icon and two titles, a row for
 * each step with its emoji mark beside the title and text, a footnote, a divider and a footer. The
 * check box writes each toggle to the shared setting and is refreshed from it, with its signals
 * blocked, on every show. Done calls the callback the owner supplied, which decides what closing
 * means.
 */
#include "App/Panels/HowToPlayView.hpp"

#include <QHBoxLayout>
#include <QPainter>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "App/Style/ApplicationIcon.hpp"
#include "App/Panels/EmojiMarkView.hpp"
#include "App/Panels/HowToPlayStep.hpp"
#include "App/Panels/IconView.hpp"
#include "App/Style/Localized.hpp"
#include "App/Style/Palette.hpp"
#include "App/Panels/PanelLabel.hpp"

namespace wraithly {
namespace {

// A string_view need not be null-terminated, so its length is passed explicitly.
QString text(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

// A one-point line across the column in ghost white at 0.2 opacity.
class Divider : public QWidget {
public:
    explicit Divider(QWidget* parent) : QWidget(parent) {
        setFixedHeight(1);
        // Expanding horizontally, so the line spans the column's width.
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), withOpacity(Palette::ghostWhite(), 0.2));
    }
};

// The icon is 76 points square, with the two titles stacked 5 points apart beside it and both
// centred vertically; the title column takes the spare width (stretch 1).
QLayout* makeHeader(QWidget* parent) {
    auto* header = new QHBoxLayout;
    header->setSpacing(18);
    auto* icon = new IconView(applicationIcon(), 76, parent);
    icon->setAccessibleName(localized("Wraithly app icon"));
    header->addWidget(icon, 0, Qt::AlignVCenter);

    auto* titles = new QVBoxLayout;
    titles->setSpacing(5);
    titles->addWidget(makePanelLabel(QStringLiteral("Welcome to Wraithly"), TextStyle::largeTitle,
                                     Palette::ghostWhite(), true, parent));
    titles->addWidget(makePanelLabel(QStringLiteral("Your pointer has been cursed."), TextStyle::title3,
                                     Palette::green(), false, parent));
    header->addLayout(titles, 1);
    header->setAlignment(titles, Qt::AlignVCenter);
    return header;
}

// Object names carry the step index, so wraithly.howToPlay.step2.title belongs to the third step
// and each row's widgets can be found by name.
QLayout* makeStepRow(const HowToPlayStep& step, int index, QWidget* parent) {
    auto* row = new QHBoxLayout;
    row->setSpacing(14);
    // The mark column is 34 points wide in every row, so the titles line up whatever each emoji's
    // width.
    auto* mark = new EmojiMarkView(text(step.mark), textStylePixelSize(TextStyle::title2), 34, parent);
    mark->setObjectName(QStringLiteral("wraithly.howToPlay.step%1.mark").arg(index));
    row->addWidget(mark, 0, Qt::AlignTop);

    auto* words = new QVBoxLayout;
    words->setSpacing(3);
    auto* title = makePanelLabel(text(step.title), TextStyle::headline, Palette::ghostWhite(), true, parent);
    title->setObjectName(QStringLiteral("wraithly.howToPlay.step%1.title").arg(index));
    words->addWidget(title);
    auto* explanation =
        makePanelLabel(text(step.text), TextStyle::body, withOpacity(Palette::ghostWhite(), 0.8), false, parent);
    explanation->setObjectName(QStringLiteral("wraithly.howToPlay.step%1.text").arg(index));
    words->addWidget(explanation);
    row->addLayout(words, 1);
    // Top alignment keeps the mark level with the title when the explanation wraps onto several
    // lines.
    row->setAlignment(words, Qt::AlignTop);
    return row;
}

}  // namespace

HowToPlayView::HowToPlayView(Shared<bool> showAtLaunch, std::function<void()> onDone, QWidget* parent)
    : PanelBackground(parent), showAtLaunch_(std::move(showAtLaunch)), onDone_(std::move(onDone)) {
    auto* column = new QVBoxLayout(this);
    column->setSpacing(22);
    column->setContentsMargins(36, 44, 36, 28);

    column->addLayout(makeHeader(this));

    auto* steps = new QVBoxLayout;
    steps->setSpacing(16);
    // Rows follow HowToPlayStep::all, with indices 0 to 3.
    for (std::size_t i = 0; i < HowToPlayStep::all.size(); ++i) {
        steps->addLayout(makeStepRow(HowToPlayStep::all[i], static_cast<int>(i), this));
    }
    column->addLayout(steps);

    column->addWidget(makePanelLabel(
        QStringLiteral("Power-ups appear in the menu and temporarily shield, fade, or freeze the swarm."),
        TextStyle::callout, withOpacity(Palette::ghostWhite(), 0.72), false, this));

    column->addWidget(new Divider(this));

    auto* footer = new QHBoxLayout;
    showAtLaunchBox_ = new QCheckBox(localized("Show this window at launch"), this);
    showAtLaunchBox_->setObjectName(QStringLiteral("wraithly.howToPlay.showAtLaunch"));
    showAtLaunchBox_->setAccessibleName(localized("Show this window at launch"));
    // The initial state is set before the connection is made, so it does not write back.
    showAtLaunchBox_->setChecked(showAtLaunch_.get());
    QObject::connect(showAtLaunchBox_, &QCheckBox::toggled, this, [this](bool checked) { showAtLaunch_.set(checked); });
    footer->addWidget(showAtLaunchBox_, 0, Qt::AlignVCenter);
    footer->addStretch(1);

    doneButton_ = new QPushButton(localized("Done"), this);
    doneButton_->setObjectName(QStringLiteral("wraithly.howToPlay.done"));
    doneButton_->setAccessibleName(localized("Done"));
    // The panel's default action: Return presses it wherever the focus is.
    doneButton_->setAutoDefault(true);
    doneButton_->setDefault(true);
    QObject::connect(doneButton_, &QPushButton::clicked, this, [this] {
        // An empty callback makes Done do nothing.
        if (onDone_) onDone_();
    });
    footer->addWidget(doneButton_, 0, Qt::AlignVCenter);
    column->addLayout(footer);
}

void HowToPlayView::showEvent(QShowEvent* event) {
    // Show the stored value, which may have changed since the last show.
    const QSignalBlocker blocker(showAtLaunchBox_);
    // Blocking signals keeps this refresh from running the toggled handler and storing the value
    // just read.
    showAtLaunchBox_->setChecked(showAtLaunch_.get());
    PanelBackground::showEvent(event);
}

}  // namespace wraithly
