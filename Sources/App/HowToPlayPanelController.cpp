/*
 * Builds the How-to-Play panel once as a plain dialog, from a fixed table of step titles and
 * explanations, and shows that same dialog on every later request. The first call stores the
 * shared show-at-launch setting. Its check box writes each toggle through that setting, and every
 * later show first copies the stored value back into the box. Done only closes the dialog, which
 * stays allocated for the next show.
 */
#include "App/HowToPlayPanelController.hpp"

#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace wraithly {

namespace {

struct Step {
    const char* title;
    const char* text;
};

// Shown in this order, each as a bold title over its explanation.
constexpr Step steps[] = {
    {"The haunting grows", "Halloween creatures appear over time and gather around your pointer."},
    {"They keep their distance", "They keep moving around the pointer, but never touch it."},
    {"Break the curse", "Shake the pointer quickly to make the entire swarm fall away."},
    {"Take the challenge", "Each active creature earns 1/64 point per completed minute."},
};

}  // namespace

HowToPlayPanelController& HowToPlayPanelController::shared() {
    static HowToPlayPanelController controller;
    return controller;
}

void HowToPlayPanelController::show(Shared<bool> showAtLaunch) {
    if (!window_) {
        // Only the first call's setting is kept; later arguments are not stored, and showAtLaunch_
        // is read instead.
        showAtLaunch_ = showAtLaunch;
        window_ = new QDialog();
        QDialog* panel = window_;
        panel->setObjectName(QStringLiteral("wraithly.howToPlay.window"));
        panel->setWindowTitle(QStringLiteral("How to Play Wraithly"));
        auto* layout = new QVBoxLayout(panel);
        layout->addWidget(new QLabel(QStringLiteral("<h2>Welcome to Wraithly</h2>Your pointer has been cursed."), panel));
        for (const Step& step : steps) {
            auto* label = new QLabel(QStringLiteral("<b>%1</b><br>%2").arg(QString::fromUtf8(step.title),
                                                                          QString::fromUtf8(step.text)),
                                     panel);
            label->setWordWrap(true);
            layout->addWidget(label);
        }
        auto* footer = new QHBoxLayout();
        auto* checkbox = new QCheckBox(QStringLiteral("Show this window at launch"), panel);
        checkbox->setObjectName(QStringLiteral("wraithly.howToPlay.showAtLaunch"));
        checkbox->setChecked(showAtLaunch.get());
        QObject::connect(checkbox, &QCheckBox::toggled, panel,
                         [showAtLaunch](bool checked) mutable { showAtLaunch.set(checked); });
        auto* done = new QPushButton(QStringLiteral("Done"), panel);
        done->setObjectName(QStringLiteral("wraithly.howToPlay.done"));
        done->setDefault(true);
        // The controller is a function-local static, so it outlives the panel that calls back into
        // it.
        QObject::connect(done, &QPushButton::clicked, panel, [this] { close(); });
        footer->addWidget(checkbox);
        footer->addStretch();
        footer->addWidget(done);
        layout->addLayout(footer);
        panel->setFixedWidth(560);
    } else if (auto* checkbox = window_->findChild<QCheckBox*>(QStringLiteral("wraithly.howToPlay.showAtLaunch"))) {
        // Show the stored value, which may have changed since the panel was made.
        const QSignalBlocker quiet(checkbox);
        // With signals blocked, this update does not run the toggled handler, so nothing is
        // written back to the setting.
        checkbox->setChecked(showAtLaunch_->get());
    }
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void HowToPlayPanelController::close() {
    if (window_) window_->close();
}

}  // namespace wraithly
