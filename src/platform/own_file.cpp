#include "platform/own_file.h"

#include "platform/atomic_write.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>

namespace OwnFile {

namespace {

// The path with every link resolved; empty when it leads nowhere (or round in a loop).
QString realPath(const QString &path)
{
    char *real = ::realpath(QFile::encodeName(path).constData(), nullptr);
    if (!real)
        return {};
    const QString out = QFile::decodeName(real);
    std::free(real);
    return out;
}

} // namespace

Target writeTarget(const QString &folder, const QString &name)
{
    const QString path = QDir(folder).filePath(name);
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return errno == ENOENT ? Target{Kind::Missing, path} : Target{};
    if (S_ISREG(st.st_mode))
        return {Kind::Regular, path};
    if (!S_ISLNK(st.st_mode))
        return {};
    // Judged by where the link ends, not by how it is written: a relative "../x" or a chain of links.
    const QString target = realPath(path);
    const QString home = realPath(folder);
    const QString inside = home.endsWith(u'/') ? home : home + u'/';
    if (target.isEmpty() || home.isEmpty() || !target.startsWith(inside))
        return {};
    if (::stat(QFile::encodeName(target).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    return {Kind::LinkInside, target};
}

bool replace(const QString &folder, const QString &name, const QByteArray &bytes,
             QFileDevice::Permissions newFilePermissions)
{
    const Target target = writeTarget(folder, name);
    return target.kind != Kind::Refused && AtomicWrite::replace(target.path, bytes, newFilePermissions);
}

bool ownSubfolder(const QString &folder, const QString &name)
{
    const QByteArray path = QFile::encodeName(QDir(folder).filePath(name));
    if (::mkdir(path.constData(), 0700) == 0)
        return ::chmod(path.constData(), 0700) == 0; // whatever the umask took away
    struct stat st {};
    return errno == EEXIST && ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace OwnFile
