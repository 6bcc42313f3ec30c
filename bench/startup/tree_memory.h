#pragma once

#include <QDir>
#include <QFile>
#include <QHash>
#include <QList>

#include <unistd.h>

// What a participant's machine pays for a program: the resident and the proportional memory of the
// process and of every process below it (the web engine's), in KiB.
struct TreeMemory {
    qint64 rss = 0;
    qint64 pss = 0;
};

inline qint64 kibOf(const QByteArray &text, const char *field)
{
    for (const QByteArray &line : text.split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

inline TreeMemory treeMemory(qint64 root = getpid())
{
    QHash<qint64, QList<qint64>> children;
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList({QStringLiteral("[0-9]*")}, QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1)
            children[fields.at(1).toLongLong()].append(pid.toLongLong());
    }
    TreeMemory total;
    QList<qint64> todo{root};
    while (!todo.isEmpty()) {
        const qint64 pid = todo.takeLast();
        QFile status(QStringLiteral("/proc/%1/status").arg(pid));
        QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
        if (status.open(QIODevice::ReadOnly))
            total.rss += kibOf(status.readAll(), "VmRSS:");
        if (rollup.open(QIODevice::ReadOnly))
            total.pss += kibOf(rollup.readAll(), "Pss:");
        todo.append(children.value(pid));
    }
    return total;
}

// One line for bench/startup.py: "NAME_rss_kib=N NAME_pss_kib=N".
inline void printTreeMemory(const char *name)
{
    const TreeMemory m = treeMemory();
    std::printf("%s_rss_kib=%lld %s_pss_kib=%lld\n", name, static_cast<long long>(m.rss), name,
                static_cast<long long>(m.pss));
    std::fflush(stdout);
}
