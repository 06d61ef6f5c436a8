#include "Assets/WraithlyAssets.hpp"

#include <QFile>

#include <mutex>

// Q_INIT_RESOURCE names a function in the global namespace, so it is called
// from outside ours.
static void registerWraithlyResources() { Q_INIT_RESOURCE(wraithly_assets); }

namespace wraithly {

void initWraithlyAssets() {
    static std::once_flag once;
    std::call_once(once, registerWraithlyResources);
}

QImage assetImage(const QString& name) {
    initWraithlyAssets();
    const QString path = QStringLiteral(":/Wraithly/%1.png").arg(name);
    if (!QFile::exists(path)) return {};
    return QImage(path);
}

QIcon assetIcon(const QString& name) {
    initWraithlyAssets();
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString path = QStringLiteral(":/Wraithly/%1-%2.png").arg(name).arg(size);
        if (QFile::exists(path)) icon.addFile(path, QSize(size, size));
    }
    return icon;
}

}  // namespace wraithly
