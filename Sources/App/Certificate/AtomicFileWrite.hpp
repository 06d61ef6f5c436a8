#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace wraithly {

// Puts a file holding exactly the bytes at the path in one step, or changes
// nothing. The bytes are written and synced to disk under a short hidden
// name of their own in the same folder (".wraithly-" and six random
// letters), which is then renamed over the path; success is reported only
// once the folder holds the new file on disk. So a name near the file
// system's limit is never lengthened: any name the limit allows is written,
// and a longer one is refused before anything is made.
//
// Whatever is at the path is replaced, a symbolic link itself included;
// callers that mean to write through a link pass its target. A file there
// (or the file a link there points at) passes its permissions on to the new
// one, as QSaveFile does; a new file is made as open(2) makes one with mode
// 0666, less the umask.
//
// Returns the system's words for why it failed; the hidden file is then
// gone again.
std::optional<QString> writeFileAtomically(const QString& path, const QByteArray& bytes);

}  // namespace wraithly
