#pragma once

#include <QString>

// The per-user state folder of the program: $XDG_STATE_HOME/Zarnet/zarnet-vesko, or
// ~/.local/state/Zarnet/zarnet-vesko when that variable is unset, empty or not an absolute path. What the
// program keeps there belongs to the user, not to one program folder.
namespace StateFolder {

QString path();

// path()/name, made with any missing folder on the way for the user alone (0700). Empty when it cannot be
// made, or when something other than a real folder is at its last step.
QString subfolder(const QString &name);

} // namespace StateFolder
