#include "shared/program_folder.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace ProgramFolder {

bool isWritable(const QString &folder)
{
    // Permission bits do not tell the truth for root or on read-only mounts; a real file does.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".vesko-probe-XXXXXX")));
    return probe.open();
}

QString resolve(const QString &requested, const QString &executableFolder)
{
    if (!requested.isEmpty()) {
        QDir().mkpath(requested);
        return QDir::cleanPath(QDir(requested).absolutePath());
    }
    if (isWritable(executableFolder))
        return QDir::cleanPath(executableFolder);
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(data);
    return QDir::cleanPath(data);
}

} // namespace ProgramFolder
