#include "App/Panels/AboutPanelView.hpp"

#include <QVBoxLayout>

#include "App/Panels/IconView.hpp"
#include "App/Style/Localized.hpp"
#include "App/Style/Palette.hpp"
#include "App/Panels/PanelLabel.hpp"

namespace wraithly {

AboutPanelView::AboutPanelView(QImage applicationIcon, AboutPanelContent content, QWidget* parent)
    : PanelBackground(parent), content_(std::move(content)) {
    auto* column = new QVBoxLayout(this);
    column->setSpacing(14);
    column->setContentsMargins(56, 52, 56, 38);

    // The icon sits in a 112-point square, scaled to fit.
    auto* icon = new IconView(std::move(applicationIcon), 112, this);
    icon->setObjectName(QStringLiteral("wraithly.about.icon"));
    icon->setAccessibleName(localized("Wraithly app icon"));
    column->addWidget(icon, 0, Qt::AlignHCenter);

    auto* name = makePanelLabel(content_.applicationName, TextStyle::title, Palette::ghostWhite(), true, this);
    name->setAlignment(Qt::AlignHCenter);
    column->addWidget(name);

    auto* version =
        makePanelLabel(content_.versionLine(), TextStyle::body, withOpacity(Palette::ghostWhite(), 0.82), false, this);
    version->setAlignment(Qt::AlignHCenter);
    column->addWidget(version);

    // The link's title is shown verbatim; a click opens the support page
    // with the desktop's default handler.
    auto* support = new QLabel(this);
    support->setObjectName(QStringLiteral("wraithly.about.support"));
    support->setTextFormat(Qt::RichText);
    // Both the URL and the title are HTML-escaped before they go into the anchor, so characters
    // such as & or a quote cannot break the markup; name() gives the green as #rrggbb.
    support->setText(QStringLiteral("<a href=\"%1\" style=\"color: %2; text-decoration: none;\">%3</a>")
                         .arg(content_.supportURL.toString(QUrl::FullyEncoded).toHtmlEscaped(), Palette::green().name(),
                              QStringLiteral("Support Wraithly…").toHtmlEscaped()));
    support->setFont(textStyleFont(TextStyle::body));
    support->setOpenExternalLinks(true);
    // Reached by the mouse only: the link never takes the focus, so Return
    // never opens it.
    support->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    support->setAlignment(Qt::AlignHCenter);
    column->addWidget(support);

    auto* copyright =
        makePanelLabel(content_.copyright, TextStyle::callout, withOpacity(Palette::ghostWhite(), 0.68), false, this);
    copyright->setAlignment(Qt::AlignHCenter);
    copyright->setContentsMargins(0, 4, 0, 0);
    column->addWidget(copyright);
}

}  // namespace wraithly
