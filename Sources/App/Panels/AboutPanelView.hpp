#pragma once

#include <QImage>

#include "App/Panels/AboutPanelContent.hpp"
#include "App/Style/PanelBackground.hpp"

namespace wraithly {

// The About panel's content, 420 points wide: the application's icon, its
// name, the version line, the support link and the copyright line, centred
// in one column over the panels' gradient.
class AboutPanelView : public PanelBackground {
public:
    static constexpr int width = 420;

    AboutPanelView(QImage applicationIcon, AboutPanelContent content, QWidget* parent = nullptr);

    const AboutPanelContent& content() const { return content_; }

private:
    AboutPanelContent content_;
};

}  // namespace wraithly
