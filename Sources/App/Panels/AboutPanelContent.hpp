#pragma once

#include <QString>
#include <QUrl>
#include <QVariantMap>

namespace wraithly {

// The five values the About panel shows.
struct AboutPanelContent {
    QString applicationName;
    QString buildVersion;
    QString copyright;
    QString marketingVersion;
    QUrl supportURL;

    // The copyright line used when the information dictionary has none.
    static QString builtInCopyright();

    // Reads the content from an information dictionary: each value is taken
    // when it is text (the empty text included); a missing value or one of
    // another type gives the fallback. The support link is the support page.
    static AboutPanelContent fromInformation(const QVariantMap& information);
    // The content of this build's own information dictionary.
    static AboutPanelContent fromBuild();

    // "Version <marketingVersion> (Build <buildVersion>)".
    QString versionLine() const;

    friend bool operator==(const AboutPanelContent&, const AboutPanelContent&) = default;
};

}  // namespace wraithly
