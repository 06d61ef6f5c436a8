#pragma once

#include <functional>

#include <QCheckBox>
#include <QPushButton>

#include "App/Style/PanelBackground.hpp"
#include "Runtime/Shared.hpp"

namespace wraithly {

// The How-to-Play panel's content, 560 points wide: a welcome header with the
// application's icon, the four steps, a footnote, a divider and a footer
// with the "show at launch" check box and the "Done" button.
//
// The check box is bound two ways to the shared setting: it shows the stored
// value whenever the view is shown, and every change is written through the
// shared reference (and so stored) at once.
class HowToPlayView : public PanelBackground {
public:
    static constexpr int width = 560;

    HowToPlayView(Shared<bool> showAtLaunch, std::function<void()> onDone, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    Shared<bool> showAtLaunch_;
    std::function<void()> onDone_;
    QCheckBox* showAtLaunchBox_ = nullptr;
    QPushButton* doneButton_ = nullptr;
};

}  // namespace wraithly
