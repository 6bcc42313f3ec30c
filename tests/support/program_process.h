#pragma once

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QString>

// The real program started by a test with a home of its own under root: HOME and the XDG folders point
// there (the per-user data folder is root/data/Zarnet/zarnet-vesko), and no display is set.
inline QProcessEnvironment programEnvironment(const QString &root)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "QT_LOGGING_RULES"})
        env.remove(QString::fromLatin1(name));
    const QDir dir(root);
    for (const char *name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        const QString path = dir.filePath(QString::fromLatin1(name).toLower());
        dir.mkpath(path);
        env.insert(QString::fromLatin1(name), path);
    }
    // A login session's runtime folder is the user's alone; Qt warns about any other.
    QFile::setPermissions(dir.filePath(QStringLiteral("xdg_runtime_dir")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return env;
}

inline QString dataFolderUnder(const QString &root)
{
    return QDir(root).filePath(QStringLiteral("xdg_data_home/Zarnet/zarnet-vesko"));
}
