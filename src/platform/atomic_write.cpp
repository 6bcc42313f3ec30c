#include "platform/atomic_write.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace AtomicWrite {

namespace {

bool write(const QString &path, const QByteArray &bytes, QFileDevice::Permissions permissions, bool always)
{
    const bool existed = QFileInfo::exists(path); // through a link, as QSaveFile resolves it
    QSaveFile file(path);
    // Writing in place would lose the old file if the write failed half-way.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // QSaveFile::commit() of Qt 6.4 can ignore a failed final flush and put a cut file in place of the old
    // one: commit only a clean write.
    if (((always || !existed) && !file.setPermissions(permissions)) || file.write(bytes) != bytes.size() ||
        !file.flush() || file.error() != QFileDevice::NoError) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace

bool replace(const QString &path, const QByteArray &bytes, QFileDevice::Permissions newFilePermissions)
{
    return write(path, bytes, newFilePermissions, false);
}

bool replaceWithPermissions(const QString &path, const QByteArray &bytes, QFileDevice::Permissions permissions)
{
    return write(path, bytes, permissions, true);
}

Created createNew(const QString &path, const QByteArray &bytes, QFileDevice::Permissions permissions)
{
    const QFileInfo info(path);
    QTemporaryFile file(info.dir().filePath(u'.' + info.fileName() + QStringLiteral(".XXXXXX")));
    if (!file.open() || !file.setPermissions(permissions) || file.write(bytes) != bytes.size() || !file.flush() ||
        ::fsync(file.handle()) != 0)
        return Created::Failed;
    const QByteArray from = QFile::encodeName(file.fileName());
    const QByteArray to = QFile::encodeName(path);
    // The new name appears whole or not at all, and an existing one is never replaced: two programs that
    // pick the same name in the same second keep both files.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) {
        file.setAutoRemove(false);
        return Created::Written;
    }
    if (errno == EEXIST)
        return Created::Exists;
    if (errno != EINVAL && errno != ENOSYS)
        return Created::Failed;
    // A file system without that kind of rename: a second name for the file, which never replaces either.
    if (::link(from.constData(), to.constData()) == 0)
        return Created::Written;
    return errno == EEXIST ? Created::Exists : Created::Failed;
}

} // namespace AtomicWrite
