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

QString createNew(const QString &folder, const std::function<QString(int)> &nameFor, const QByteArray &bytes,
                  QFileDevice::Permissions permissions)
{
    const QDir dir(folder);
    QTemporaryFile file(dir.filePath(u'.' + nameFor(1) + QStringLiteral(".XXXXXX")));
    if (!file.open() || !file.setPermissions(permissions) || file.write(bytes) != bytes.size() || !file.flush() ||
        ::fsync(file.handle()) != 0)
        return {};
    const QByteArray from = QFile::encodeName(file.fileName());
    for (int n = 1;; ++n) {
        const QString name = nameFor(n);
        if (name.isEmpty())
            return {};
        const QString path = dir.filePath(name);
        const QByteArray to = QFile::encodeName(path);
        // The new name appears whole or not at all, and an existing one is never replaced: two programs that
        // pick the same name in the same second keep both files.
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) {
            file.setAutoRemove(false);
            return path;
        }
        // A file system without that kind of rename: a second name for the file, which never replaces either.
        if ((errno == EINVAL || errno == ENOSYS) && ::link(from.constData(), to.constData()) == 0)
            return path;
        if (errno != EEXIST)
            return {};
    }
}

} // namespace AtomicWrite
