#include "App/Shell/ApplicationQuit.hpp"

#include <QCoreApplication>

namespace wraithly {

void quitApplication() {
    // Not quit(): in Qt 6 that first asks every window to close and gives up
    // when one refuses. exit() also makes a loop started later return at once.
    QCoreApplication::exit(0);
}

}  // namespace wraithly
