#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QList>

// Memory of a process and of every process below it (the web engine's own), in KiB, by pid: the resident
// size always, the proportional size (its share of pages mapped by several processes) when asked, since
// the kernel walks every mapping for it.
struct ProcessMemory {
    qint64 rss = 0;
    qint64 pss = 0;
};

inline qint64 kibField(const QByteArray &text, const char *field)
{
    for (const QByteArray &line : text.split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// The children of every process, by the parent's pid, as /proc shows them now.
inline QHash<qint64, QList<qint64>> processChildren()
{
    QHash<qint64, QList<qint64>> children;
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList({QStringLiteral("[0-9]*")}, QDir::Dirs);
    for (const QString &pid : pids) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold blanks, so count from its closing parenthesis.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1)
            children[fields.at(1).toLongLong()].append(pid.toLongLong());
    }
    return children;
}

// The processes that one process started.
inline QList<qint64> childProcesses(qint64 parent)
{
    return processChildren().value(parent);
}

inline QHash<qint64, ProcessMemory> memoryTree(qint64 root = QCoreApplication::applicationPid(), bool pss = false)
{
    const QHash<qint64, QList<qint64>> children = processChildren();
    QHash<qint64, ProcessMemory> tree;
    QList<qint64> todo{root};
    while (!todo.isEmpty()) {
        const qint64 pid = todo.takeLast();
        QFile status(QStringLiteral("/proc/%1/status").arg(pid));
        if (status.open(QIODevice::ReadOnly)) {
            ProcessMemory &m = tree[pid];
            m.rss = kibField(status.readAll(), "VmRSS:");
            QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
            if (pss && rollup.open(QIODevice::ReadOnly))
                m.pss = kibField(rollup.readAll(), "Pss:");
        }
        todo.append(children.value(pid));
    }
    return tree;
}

// The resident size alone, by pid.
inline QHash<qint64, qint64> residentTree(qint64 root = QCoreApplication::applicationPid())
{
    QHash<qint64, qint64> rss;
    const QHash<qint64, ProcessMemory> tree = memoryTree(root);
    for (auto it = tree.cbegin(); it != tree.cend(); ++it)
        rss.insert(it.key(), it.value().rss);
    return rss;
}
