#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

namespace AtomicWrite {

// Replaces the file at path (the target of a link) by bytes, whole or not at all: a failed or interrupted
// write leaves the old file as it was. A file it creates gets newFilePermissions; an existing one keeps its
// own. False when the file could not be written. Whether a path may be written at all is OwnFile's rule.
bool replace(const QString &path, const QByteArray &bytes, QFileDevice::Permissions newFilePermissions);

// The same, for a file that holds a secret: the file gets exactly these permissions whether it is new or not
// and whatever the umask, before any byte is written.
bool replaceWithPermissions(const QString &path, const QByteArray &bytes, QFileDevice::Permissions permissions);

enum class Created { Written, Exists, Failed };

// Writes bytes as a new file at path, whole or not at all, and never over anything already there (then
// Exists, writing nothing). The file gets permissions, whatever the umask.
Created createNew(const QString &path, const QByteArray &bytes, QFileDevice::Permissions permissions);

} // namespace AtomicWrite
