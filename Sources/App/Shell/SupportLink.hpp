#pragma once

#include <QUrl>

namespace wraithly {

// The support page as the shell opens it (About panel, certificate window):
// built once, on first use, from the same text as the game core's
// supportURL. A text that is not a valid URL stops the program.
const QUrl& supportLink();

}  // namespace wraithly
