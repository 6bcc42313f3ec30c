#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

// What a write of one of the program's files (web.dat, vesko.ini, ...) may follow. A name in the program
// folder is the program's own to write when nothing is there (the write creates a regular file), when it
// is a regular file, or when it is a link that leads, through any number of links, to a regular file
// inside the program folder (its target is then replaced and the link stays a link). Anything else is
// refused: a link that leads out of the folder or to nothing, a FIFO, a device, a socket, a folder. A
// participant who keeps a file elsewhere points --folder there instead.
namespace OwnFile {

enum class Kind {
    Missing,    // nothing at that name: a write creates it
    Regular,    // a regular file
    LinkInside, // a link to a regular file inside the program folder
    Refused,    // not the program's to write
};

struct Target {
    Kind kind = Kind::Refused;
    QString path; // what a write replaces: folder/name, or the link's final target; empty when refused
};

// name is a plain file name without a folder part.
Target writeTarget(const QString &folder, const QString &name);

// Replaces folder/name with bytes through AtomicWrite::replace when writeTarget() allows it; a file it
// creates gets newFilePermissions. False when refused or not written: what was there is left as it was.
bool replace(const QString &folder, const QString &name, const QByteArray &bytes,
             QFileDevice::Permissions newFilePermissions);

// folder/name as a real folder (no link), made for its owner alone (0700) when missing. False when it
// cannot be made or something else is there.
bool ownSubfolder(const QString &folder, const QString &name);

} // namespace OwnFile
