#pragma once

#include <QPointer>
#include <QUrl>

#include <functional>
#include <vector>

#include "Platform/Updater.hpp"

class QMessageBox;

namespace wraithly {

// The standard presentation of an update check, as non-modal message boxes
// that return at once (no event loop of their own): when a newer version
// exists, a box offering to open the download page; when the user asked,
// also a box saying that the version is current or that the check failed.
// Each result gets its own box, which goes when it is closed; the boxes still
// open go with the prompt. Does nothing without a QApplication. Main thread
// only; destroy it before the QApplication.
class UpdatePrompt {
public:
    using URLOpener = std::function<void(const QUrl&)>;

    // "Open Download Page" hands the page to `openURL`; by default to the desktop.
    explicit UpdatePrompt(URLOpener openURL = {});
    ~UpdatePrompt();
    UpdatePrompt(const UpdatePrompt&) = delete;
    UpdatePrompt& operator=(const UpdatePrompt&) = delete;

    // Shows the box for the result, if any, and returns.
    void present(const UpdateCheckResult& result);

private:
    void show(QMessageBox* box);

    URLOpener openURL_;
    std::vector<QPointer<QMessageBox>> boxes_;
};

}  // namespace wraithly
