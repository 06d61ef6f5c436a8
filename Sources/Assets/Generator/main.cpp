// Writes the application's pictures as PNG files into the folder named by the
// first argument; the build turns them into Qt resources.

#include <QDir>
#include <QString>

#include <cstdio>

#include "AssetPictures.hpp"

using namespace wraithly::assets;

// Exit code 2 means a wrong argument count, 1 means the folder could not be made or any picture
// failed to save, and 0 means every picture was written.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    // mkpath creates every missing parent folder and also succeeds when the folder already exists,
    // so running the generator again into the same folder works.
    if (!QDir().mkpath(folder.path())) {
        std::fprintf(stderr, "cannot make %s\n", argv[1]);
        return 1;
    }
    // A failed save is reported and remembered here, but the loop does not stop, so every other
    // picture is still written.
    bool ok = true;
    auto save = [&](const QImage& image, const QString& name) {
        if (!image.save(folder.filePath(name), "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(folder.filePath(name)));
            ok = false;
        }
    };
    save(drawCircuitryTexture(256), "CircuitryTexture.png");
    // Sized pictures are named "<name>-<size>.png", for example StatusItemIcon-16.png, which is
    // the pattern assetIcon looks up under ":/Wraithly/".
    for (int size : {16, 22, 24, 32, 48}) save(drawStatusItemIcon(size), QString("StatusItemIcon-%1.png").arg(size));
    for (int size : {16, 32, 48, 64, 128, 256}) save(drawApplicationIcon(size), QString("AppIcon-%1.png").arg(size));
    const struct {
        MenuPicture picture;
        const char* name;
    } menu[] = {
        {MenuPicture::shield, "MenuShield"}, {MenuPicture::fade, "MenuFade"}, {MenuPicture::freeze, "MenuFreeze"}};
    // Each of the three menu pictures is written at 16 and 32 pixels, giving six files such as
    // MenuShield-16.png.
    for (const auto& item : menu) {
        for (int size : {16, 32})
            save(drawMenuPicture(item.picture, size), QString("%1-%2.png").arg(item.name).arg(size));
    }
    return ok ? 0 : 1;
}
