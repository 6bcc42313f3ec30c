#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

namespace AtomicWrite {

// Replaces the file at path (the target of a link) by bytes, whole or not at all: a failed or interrupted
// write leaves the old file as it was. A file it creates gets newFilePermissions; an existing one keeps its
// own. False when the file could not be written.
bool replace(const QString &path, const QByteArray &bytes, QFileDevice::Permissions newFilePermissions);

} // namespace AtomicWrite
