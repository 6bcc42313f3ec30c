#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

#include <functional>

namespace AtomicWrite {

// Replaces the file at path (the target of a link) by bytes, whole or not at all: a failed or interrupted
// write leaves the old file as it was. A file it creates gets newFilePermissions; an existing one keeps its
// own. False when the file could not be written. Whether a path may be written at all is OwnFile's rule.
bool replace(const QString &path, const QByteArray &bytes, QFileDevice::Permissions newFilePermissions);

// The same, for a file that holds a secret: the file gets exactly these permissions whether it is new or not
// and whatever the umask, before any byte is written.
bool replaceWithPermissions(const QString &path, const QByteArray &bytes, QFileDevice::Permissions permissions);

// Writes bytes as a new file in folder, whole or not at all, under the first free one of the names
// nameFor(1), nameFor(2), ... (until it gives an empty name), and never over anything already there. The
// bytes are written once, however many names are taken. The file gets permissions, whatever the umask. Its
// path; empty when every name was taken or the file could not be written.
QString createNew(const QString &folder, const std::function<QString(int)> &nameFor, const QByteArray &bytes,
                  QFileDevice::Permissions permissions);

} // namespace AtomicWrite
