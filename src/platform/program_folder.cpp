#include "platform/program_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace ProgramFolder {

namespace {

bool isOwnFolder(const QString &folder)
{
    const QDir dir(folder);
    return QFileInfo::exists(dir.filePath(QStringLiteral("vesko.ini"))) ||
           QFileInfo::exists(dir.filePath(QStringLiteral("web.dat")));
}

} // namespace

bool isWritable(const QString &folder)
{
    // Permission bits do not tell the truth for root or on read-only mounts; a real file does.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".vesko-probe-XXXXXX")));
    return probe.open();
}

Requested prepare(const QString &requested)
{
    const QString path = QDir::cleanPath(QDir(requested).absolutePath());
    if (const QFileInfo info(path); info.exists() && !info.isDir())
        return {path, Requested::Problem::NotAFolder};
    // mkpath is true only for a folder, one that was there included.
    if (!QDir().mkpath(path))
        return {path, Requested::Problem::CannotMake};
    if (!isWritable(path))
        return {path, Requested::Problem::NotWritable};
    return {path, Requested::Problem::None};
}

QString resolve(const QString &requested, const QString &executableFolder)
{
    if (!requested.isEmpty()) {
        QDir().mkpath(requested);
        return QDir::cleanPath(QDir(requested).absolutePath());
    }
    // The probe writes, so it runs only in a folder that is already the program's own.
    if (isOwnFolder(executableFolder) && isWritable(executableFolder))
        return QDir::cleanPath(executableFolder);
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(data);
    return QDir::cleanPath(data);
}

} // namespace ProgramFolder
