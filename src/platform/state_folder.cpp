#include "platform/state_folder.h"

#include "platform/own_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace StateFolder {

QString path()
{
    // Qt 6.4 has no StateLocation; this is the XDG rule it would follow.
    const QString state = qEnvironmentVariable("XDG_STATE_HOME");
    const QString base = QDir::isAbsolutePath(state) ? state : QDir::home().filePath(QStringLiteral(".local/state"));
    return QDir::cleanPath(base + QStringLiteral("/Zarnet/zarnet-vesko"));
}

QString subfolder(const QString &name)
{
    // The folders on the way are made as XDG wants its state folder, the user's alone; ones already there
    // are left as they are.
    const QString folder = path();
    QString made;
    for (const QString &step : folder.split(u'/', Qt::SkipEmptyParts)) {
        made += u'/' + step;
        ::mkdir(QFile::encodeName(made).constData(), 0700);
    }
    if (!QFileInfo(folder).isDir() || !OwnFile::ownSubfolder(folder, name))
        return {};
    return QDir(folder).filePath(name);
}

} // namespace StateFolder
