#pragma once

#include "xvfb.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

// What an X server of a test's own shows, and a key pressed on it, through xdotool (Debian xdotool).
inline bool hasXdotool()
{
    return !QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty();
}

inline QString xdotool(const Xvfb &x, const QStringList &arguments)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), x.display());
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("xdotool"), arguments);
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The titles of the shown windows whose title matches the pattern (an extended regular expression).
inline QStringList shownWindows(const Xvfb &x, const QString &pattern)
{
    QStringList titles;
    const QStringList ids =
        xdotool(x, {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), pattern})
            .split(u'\n', Qt::SkipEmptyParts);
    for (const QString &id : ids)
        titles << xdotool(x, {QStringLiteral("getwindowname"), id}).trimmed();
    return titles;
}

// A key pressed and released on the window that has the keyboard (without a window manager: the one shown
// last).
inline void pressKey(const Xvfb &x, const QString &key)
{
    xdotool(x, {QStringLiteral("key"), key});
}
