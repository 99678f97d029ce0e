/*
 * Copies a picture to the clipboard by decoding its JPEG at full size, and opens files in the
 * desktop's default application through a local file URL; installQtShareDesktop registers one
 * instance with the platform's share slot.
 */
#include "platform/qt/share_desktop.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QString>
#include <QUrl>

#include "platform/qt/jpeg_image.h"

namespace orvane::platform::qt {

bool QtShareDesktop::copyImage(const Image& image) {
    if (image.empty()) return false;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr) return false;
    // Decodes at full size; a file that cannot be decoded returns false before the clipboard is
    // touched.
    const QImage picture = decodeJpeg(image.file());
    if (picture.isNull()) return false;
    clipboard->setImage(picture);
    return true;
}

bool QtShareDesktop::openFile(const std::filesystem::path& file) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(file.string())));
}

void installQtShareDesktop() { setShareDesktop(std::make_shared<QtShareDesktop>()); }

}  // namespace orvane::platform::qt
