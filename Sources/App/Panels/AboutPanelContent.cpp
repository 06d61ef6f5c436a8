/*
 * Fills the About panel's values from an information dictionary, with a fixed fallback for each
 * key, and formats the version line.
 */
#include "App/Panels/AboutPanelContent.hpp"

#include "App/Panels/BuildInformation.hpp"
#include "Clients/SupportURL.hpp"

namespace wraithly {
namespace {

QString textOr(const QVariantMap& information, const char* key, const QString& fallback) {
    const auto found = information.constFind(QLatin1String(key));
    // Only a value held as a QString counts. A JSON number such as 42 is parsed as a double and so
    // gives the fallback, while an empty string is kept.
    if (found == information.constEnd() || found->typeId() != QMetaType::QString) return fallback;
    return found->toString();
}

}  // namespace

QString AboutPanelContent::builtInCopyright() { return QStringLiteral("Copyright © 2025 The Wraithly Makers."); }

AboutPanelContent AboutPanelContent::fromInformation(const QVariantMap& information) {
    AboutPanelContent content;
    content.applicationName = textOr(information, "CFBundleDisplayName", QStringLiteral("Wraithly"));
    content.buildVersion = textOr(information, "CFBundleVersion", QStringLiteral("1"));
    content.copyright = textOr(information, "NSHumanReadableCopyright", builtInCopyright());
    content.marketingVersion = textOr(information, "CFBundleShortVersionString", QStringLiteral("1.0.0"));
    // The support link always comes from supportURL, never from the dictionary.
    content.supportURL = QUrl(QString::fromStdString(wraithly::supportURL().string()));
    return content;
}

AboutPanelContent AboutPanelContent::fromBuild() { return fromInformation(BuildInformation::dictionary()); }

QString AboutPanelContent::versionLine() const {
    // For example, marketing "1.0.0" and build "1" give "Version 1.0.0 (Build 1)".
    return QStringLiteral("Version ") + marketingVersion + QStringLiteral(" (Build ") + buildVersion +
           QStringLiteral(")");
}

}  // namespace wraithly
