#pragma once

#include <QByteArray>
#include <QDialog>
#include <QImage>
#include <QString>
#include <QTimeZone>

#include <functional>
#include <memory>
#include <variant>

#include "Model/Challenge.hpp"

class QMenu;
class QPushButton;

namespace wraithly {

// The default file name of a saved certificate: "Wraithly-Challenge-" and
// the completion time as yyyy-MM-dd-HHmmss in the time zone, with ASCII
// digits and a 24-hour clock whatever the locale, seconds cut off.
QString suggestedCertificateFileName(const ChallengeResult& result, const QTimeZone& timeZone);

// The certificate window: a 500-point preview of the certificate PNG and
// the buttons "Support Wraithly…", "Share…", "Save…" and "Done" (the
// default: Return presses it). Floating, not resizable; closing it hides it.
class CertificateWindow final : public QDialog {
public:
    // Why the window could not be made.
    enum class PresentationError {
        // The PNG bytes give no image.
        invalidPNG,
    };
    static QString description(PresentationError error);

    struct Actions {
        // "Done" was pressed.
        std::function<void()> onDone;
        // Sharing failed, or the image could not be read; the argument
        // describes why.
        std::function<void(const QString&)> onError;
        // Saving to the path failed for the reason given (the system's words).
        std::function<void(const QString& path, const QString& reason)> onSaveError;
        // "Support Wraithly…" was pressed.
        std::function<void()> onSupport;
    };

    using Made = std::variant<std::unique_ptr<CertificateWindow>, PresentationError>;
    // Fails with invalidPNG when the bytes do not decode.
    static Made make(QByteArray png, ChallengeResult result, Actions actions);

    const ChallengeResult& result() const { return result_; }
    // The default file name, in the user's current time zone.
    QString suggestedFileName() const;

    // The button actions.
    void share();
    void support();
    void save();
    void pressDone();

    // The steps of saving and sharing. Saving reports failures to
    // onSaveError, sharing to onError.
    // Saves to the chosen path: ".png" is added when the name lacks it, and an
    // existing file, or a symbolic link even when it points nowhere, is
    // replaced only after the user agrees.
    void saveChosen(QString path);
    // Writes the bytes to the path atomically: all of them or no change. A
    // link to a file has that file replaced; a link that points nowhere is
    // itself replaced by the certificate, never followed into another folder.
    void writeCertificate(const QString& path);
    // Puts the exact PNG bytes on the clipboard as image/png.
    void copyImage();
    // Writes the PNG to a private temporary folder (removed at exit) and opens
    // it with the desktop's default application.
    void openInImageViewer();

private:
    CertificateWindow(QByteArray png, const QImage& image, ChallengeResult result, Actions actions);
    QPushButton* makeButton(const QString& title, const char* identifier, void (CertificateWindow::*action)());

    // The PNG bytes shown, saved and shared.
    QByteArray png_;
    ChallengeResult result_;
    Actions actions_;
    QMenu* shareMenu_ = nullptr;
    QPushButton* shareButton_ = nullptr;
};

}  // namespace wraithly
