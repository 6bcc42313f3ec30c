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

// The titles of the shown windows of one process whose title matches the pattern.
inline QStringList shownWindowsOf(const Xvfb &x, qint64 pid, const QString &pattern)
{
    QStringList titles;
    // --all: both conditions, not either.
    const QStringList ids =
        xdotool(x, {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--all"),
                    QStringLiteral("--pid"), QString::number(pid), QStringLiteral("--name"), pattern})
            .split(u'\n', Qt::SkipEmptyParts);
    for (const QString &id : ids)
        titles << xdotool(x, {QStringLiteral("getwindowname"), id}).trimmed();
    return titles;
}

// Gives the keyboard to the shown window of that process whose title matches, as a click on it would (there
// is no window manager to do it). False when there is no such window.
inline bool focusWindowOf(const Xvfb &x, qint64 pid, const QString &pattern)
{
    const QString id = xdotool(x, {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--all"),
                                   QStringLiteral("--pid"), QString::number(pid), QStringLiteral("--name"), pattern})
                           .section(u'\n', 0, 0)
                           .trimmed();
    if (id.isEmpty())
        return false;
    xdotool(x, {QStringLiteral("windowfocus"), QStringLiteral("--sync"), id});
    return true;
}

// Text typed on the window that has the keyboard.
inline void typeText(const Xvfb &x, const QString &text)
{
    xdotool(x, {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("5"), text});
}

// A key pressed and released on the window that has the keyboard (without a window manager: the one shown
// last).
inline void pressKey(const Xvfb &x, const QString &key)
{
    xdotool(x, {QStringLiteral("key"), key});
}
