#pragma once

namespace wraithly {

// Where $HOME is unset or empty, sets it to the account's home folder from
// the password database, before anything (Qt's standard paths, the settings
// file, programs started from here) reads it: without it, Qt takes the root
// of the file system for the home folder and the settings would go to
// "//.config". Leaves a set $HOME alone, and leaves it unset when the
// account has no home folder on record. Call before any thread starts.
void useAccountHomeWhenUnset();

}  // namespace wraithly
