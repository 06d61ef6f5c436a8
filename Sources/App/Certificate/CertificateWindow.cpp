/*
 * Shows a finished challenge's certificate PNG in a fixed-size, always-on-top dialog and carries
 * out what its buttons ask for. make decodes the bytes once so that unreadable input is refused
 * before any window exists. The window keeps the original bytes, so copying, saving and opening in
 * a viewer all pass on exactly those bytes rather than a re-encoded image. Saving runs in three
 * steps, in order: save opens a window-modal file dialog, saveChosen settles the ".png" suffix and
 * asks before replacing, and writeCertificate writes atomically, resolving links. Outcomes go back
 * to the caller only through the Actions callbacks.
 */
#include "App/Certificate/CertificateWindow.hpp"

#include <QClipboard>
#include <QCoreApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>
#include <optional>

#include "App/Certificate/AtomicFileWrite.hpp"
#include "App/Style/Palette.hpp"
#include "Clients/Live/LiveLocale.hpp"

namespace wraithly {

namespace {

// The preview's side in logical pixels; the image is scaled to fit inside it.
constexpr int previewSide = 500;

// Looks up the text under the "CertificateWindow" translation context.
QString localized(const char* key) { return QCoreApplication::translate("CertificateWindow", key); }

// A private folder for certificates opened in an image viewer, made on
// first use (mode 0700) and removed with its files when the program quits.
QTemporaryDir* viewerFolder() {
    // The lambda runs only on the first call. The shown code never deletes the QTemporaryDir, so
    // the pointer it returns stays valid for the rest of the run.
    static QTemporaryDir* folder = [] {
        // RuntimeLocation can be empty, and then the system temporary folder is used instead;
        // QTemporaryDir replaces the XXXXXX with random characters.
        QString parent = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        if (parent.isEmpty()) parent = QDir::tempPath();
        auto* made = new QTemporaryDir(parent + QStringLiteral("/wraithly-certificate-XXXXXX"));
        // Removal is hooked up only on the first call and only if an application object exists
        // then; otherwise the folder is left behind.
        if (QCoreApplication* application = QCoreApplication::instance()) {
            // remove deletes the folder with every file in it. This step is needed because the
            // object's destructor never runs.
            QObject::connect(application, &QCoreApplication::aboutToQuit, [made] { made->remove(); });
        }
        return made;
    }();
    return folder;
}

}  // namespace

// Example: a completedAt of 125.9 is cut to 125 whole seconds before the conversion. A NaN or
// infinite value fails the 1e14 test and gives 0, the epoch.
QString suggestedCertificateFileName(const ChallengeResult& result, const QTimeZone& timeZone) {
    // Whole seconds, cut off rather than rounded; a date the clock cannot
    // show falls back to the epoch instead of an undefined conversion.
    const double seconds = std::floor(result.completedAt);
    const qint64 whole = std::fabs(seconds) < 1e14 ? static_cast<qint64>(seconds) : 0;
    const QDateTime completed = QDateTime::fromSecsSinceEpoch(whole, timeZone);
    // QDateTime::toString writes C-locale digits, never the user's.
    return QStringLiteral("Wraithly-Challenge-") + completed.toString(QStringLiteral("yyyy-MM-dd-HHmmss")) +
           QStringLiteral(".png");
}

// The return after the switch is reached only for a value outside the enum.
QString CertificateWindow::description(PresentationError error) {
    switch (error) {
    case PresentationError::invalidPNG: return QStringLiteral("The certificate image could not be read.");
    }
    return {};
}

// The constructor's null parent makes the window top-level. The caller owns it through the
// unique_ptr in Made.
CertificateWindow::Made CertificateWindow::make(QByteArray png, ChallengeResult result, Actions actions) {
    const QImage image = QImage::fromData(png, "PNG");
    // Returning the enum selects the error alternative of Made.
    if (image.isNull()) return PresentationError::invalidPNG;
    // The constructor is private, so the window is built with new inside this member rather than
    // through make_unique.
    return std::unique_ptr<CertificateWindow>(new CertificateWindow(std::move(png), image, result, std::move(actions)));
}

// CustomizeWindowHint together with the listed hints leaves only a title and a close button, and
// WindowStaysOnTopHint keeps the dialog above other windows.
CertificateWindow::CertificateWindow(QByteArray png, const QImage& image, ChallengeResult result, Actions actions)
    : QDialog(nullptr, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint),
      png_(std::move(png)),
      result_(result),
      actions_(std::move(actions)) {
    setWindowTitle(QStringLiteral("Wraithly Challenge Certificate"));
    setObjectName(QStringLiteral("wraithly.certificate.window"));
    setPalette(darkPalette());
    // Auto-fill makes the dark palette's window colour paint the background.
    setAutoFillBackground(true);

    auto* preview = new QLabel(this);
    preview->setObjectName(QStringLiteral("wraithly.certificate.preview"));
    preview->setFixedSize(previewSide, previewSide);
    // The image is scaled in device pixels and then tagged with the ratio. At ratio 2, a
    // 1200-pixel certificate is scaled to 1000 device pixels, which is shown as 500 logical
    // pixels, so it stays sharp.
    const qreal ratio = devicePixelRatioF();
    QPixmap pixmap = QPixmap::fromImage(
        image.scaled(QSize(previewSide, previewSide) * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    pixmap.setDevicePixelRatio(ratio);
    preview->setPixmap(pixmap);
    preview->setAlignment(Qt::AlignCenter);
    // Screen readers hear the score formatted for the current locale, followed by "points".
    preview->setAccessibleName(QStringLiteral("Wraithly challenge certificate, ") +
                               QString::fromStdString(result_.scoreText(localeFrom(QLocale()))) +
                               QStringLiteral(" points"));

    // makeButton turns auto-default off on every button; Done turns it back on below.
    shareButton_ = makeButton(localized("Share…"), "wraithly.certificate.share", &CertificateWindow::share);
    QPushButton* supportButton =
        makeButton(localized("Support Wraithly…"), "wraithly.certificate.support", &CertificateWindow::support);
    QPushButton* saveButton = makeButton(localized("Save…"), "wraithly.certificate.save", &CertificateWindow::save);
    QPushButton* doneButton = makeButton(localized("Done"), "wraithly.certificate.done", &CertificateWindow::pressDone);
    // Return presses Done and nothing else, whichever button has the focus.
    doneButton->setAutoDefault(true);
    doneButton->setDefault(true);

    // The menu is owned by the window and shown only by share.
    shareMenu_ = new QMenu(this);
    shareMenu_->addAction(localized("Copy Image"), this, &CertificateWindow::copyImage);
    shareMenu_->addAction(localized("Open in Image Viewer"), this, &CertificateWindow::openInImageViewer);

    // Support at the bottom left; Share, Save and Done at the bottom right,
    // 8 apart and at least 8 from Support.
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(supportButton);
    // The stretch pushes the buttons added after it to the right edge.
    buttons->addStretch(1);
    buttons->addWidget(shareButton_);
    buttons->addWidget(saveButton);
    buttons->addWidget(doneButton);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 20);
    layout->setSpacing(16);
    layout->addWidget(preview);
    layout->addLayout(buttons);
    // The window takes its content's size and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Focus starts on Done, so the default button is also the focused one.
    doneButton->setFocus();
}

// Each button gets a stable object name for lookup, an accessible name equal to its title, and a
// connection from clicked to the given member function. Auto-default is off so that Return does
// not go to whichever button has focus.
QPushButton* CertificateWindow::makeButton(const QString& title, const char* identifier,
                                           void (CertificateWindow::*action)()) {
    auto* button = new QPushButton(title, this);
    button->setObjectName(QString::fromLatin1(identifier));
    button->setAccessibleName(title);
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, action);
    return button;
}

// Reads the system time zone at each call, so a change of zone while the window is open is picked
// up.
QString CertificateWindow::suggestedFileName() const {
    return suggestedCertificateFileName(result_, QTimeZone::systemTimeZone());
}

// The stored bytes are decoded again each time. If they give no image, onError receives the
// invalidPNG text and no menu appears.
void CertificateWindow::share() {
    if (QImage::fromData(png_, "PNG").isNull()) {
        actions_.onError(description(PresentationError::invalidPNG));
        return;
    }
    // The menu pops up at the button's bottom-left corner in screen coordinates, so it opens just
    // below Share. popup does not block.
    shareMenu_->popup(shareButton_->mapToGlobal(QPoint(0, shareButton_->height())));
}

void CertificateWindow::support() {
    // Both of these callbacks may be empty, and then pressing the button does nothing.
    if (actions_.onSupport) actions_.onSupport();
}

void CertificateWindow::pressDone() {
    if (actions_.onDone) actions_.onDone();
}

void CertificateWindow::save() {
    // Does nothing while the window is hidden, so no file dialog opens for a window the user
    // cannot see.
    if (!isVisible()) return;
    // The dialog belongs to the window, deletes itself when closed, and is opened without
    // blocking. The chosen path arrives later through fileSelected.
    auto* dialog = new QFileDialog(this);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(localized("PNG image (*.png)"));
    dialog->setDefaultSuffix(QStringLiteral("png"));
    // Replacing is asked about once, by saveChosen, after ".png" is settled.
    dialog->setOption(QFileDialog::DontConfirmOverwrite);
    // The suggested name is preselected in the dialog.
    dialog->selectFile(suggestedFileName());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    // fileSelected is emitted only when the user accepts; cancelling leaves nothing to do.
    connect(dialog, &QFileDialog::fileSelected, this, &CertificateWindow::saveChosen);
    dialog->open();
}

void CertificateWindow::saveChosen(QString path) {
    // An empty path is ignored.
    if (path.isEmpty()) return;
    // Examples: "cert" becomes "cert.png", "CERT.PNG" is kept as it is, and "cert.jpg" becomes
    // "cert.jpg.png".
    if (!path.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive)) path += QStringLiteral(".png");
    // QFileInfo::exists follows links; a link that points nowhere is still
    // something at that name to replace.
    const QFileInfo chosen(path);
    // Nothing at that name, not even a dangling link, so the file is written without asking.
    if (!chosen.exists() && !chosen.isSymLink()) {
        writeCertificate(path);
        return;
    }
    // The box starts with no buttons; its two custom buttons are added below.
    auto* question = new QMessageBox(
        QMessageBox::Warning, windowTitle(),
        localized("\u201C%1\u201D already exists. Do you want to replace it?").arg(QFileInfo(path).fileName()),
        QMessageBox::NoButton, this);
    QPushButton* replace = question->addButton(localized("Replace"), QMessageBox::DestructiveRole);
    replace->setObjectName(QStringLiteral("wraithly.certificate.replace"));
    QPushButton* cancel = question->addButton(localized("Cancel"), QMessageBox::RejectRole);
    // Cancel is both the default and the escape button, so both Return and Escape keep the
    // existing file.
    question->setDefaultButton(cancel);
    question->setEscapeButton(cancel);
    question->setAttribute(Qt::WA_DeleteOnClose);
    question->setWindowModality(Qt::WindowModal);
    // The box does not block, and this method returns before the answer comes, so the path is
    // captured by value. Any answer other than Replace writes nothing.
    connect(question, &QMessageBox::buttonClicked, this, [this, path, replace](QAbstractButton* clicked) {
        if (clicked == replace) writeCertificate(path);
    });
    question->open();
}

void CertificateWindow::writeCertificate(const QString& path) {
    // A link to a file keeps pointing at it, and that file takes the
    // certificate. Saving through a link that points nowhere would make a
    // file in the folder the link names, which the user never chose: such a
    // link is replaced itself.
    const QFileInfo chosen(path);
    // exists follows the link, so this is true only for a link whose target exists.
    // canonicalFilePath then resolves every link in the chain to the real file. In every other
    // case the string stays empty and the chosen path itself is written.
    const QString linkedFile = chosen.isSymLink() && chosen.exists() ? chosen.canonicalFilePath() : QString();
    // writeFileAtomically gives nothing on success and the system's reason on failure.
    const std::optional<QString> reason = writeFileAtomically(linkedFile.isEmpty() ? path : linkedFile, png_);
    // The failure is reported with the path the user chose, not the resolved file. It is dropped
    // when onSaveError is empty.
    if (reason && actions_.onSaveError) actions_.onSaveError(path, *reason);
}

void CertificateWindow::copyImage() {
    // The clipboard takes ownership of the QMimeData passed to setMimeData, so it is not deleted
    // here.
    auto* mime = new QMimeData;
    mime->setData(QStringLiteral("image/png"), png_);
    QGuiApplication::clipboard()->setMimeData(mime);
}

void CertificateWindow::openInImageViewer() {
    // The private folder is created on the first call of viewerFolder.
    QTemporaryDir* folder = viewerFolder();
    // If the folder could not be created, QTemporaryDir's own error text is passed to onError.
    if (!folder->isValid()) {
        actions_.onError(folder->errorString());
        return;
    }
    // The same name as the save suggestion is used. Opening the viewer twice within one second
    // therefore writes over the same file.
    const QString path = folder->filePath(suggestedFileName());
    // The atomic write means a viewer never opens a half-written file.
    if (const std::optional<QString> reason = writeFileAtomically(path, png_)) {
        actions_.onError(*reason);
        return;
    }
    // openUrl returns false when no application handles the file.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path))) {
        actions_.onError(localized("No application could open the image."));
    }
}

}  // namespace wraithly
