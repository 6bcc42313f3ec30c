#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTest>

// The windows of a program on a test's own X display (xvfb.h), driven as a participant drives them, with
// xdotool: the pointer, the keys, windows found by their titles.
namespace Xdotool {

// Runs xdotool to its end; its output, or a null array when it failed or took too long.
inline QByteArray run(const QStringList &args, const QString &display, int ms = 15000)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("xdotool"), args);
    if (!p.waitForFinished(ms)) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    return p.exitCode() == 0 ? p.readAllStandardOutput() + ' ' : QByteArray();
}

// The first visible window of that title, waiting for it; empty when none came.
inline QString window(const QString &title, const QString &display)
{
    const QByteArray ids = run({QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                                QStringLiteral("--name"), title},
                               display);
    return QString::fromLatin1(ids.trimmed().split('\n').value(0));
}

// Whether a window of that title is shown now.
inline bool isShown(const QString &title, const QString &display)
{
    return !run({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), title}, display)
                .isNull();
}

inline bool click(const QString &window, int x, int y, const QString &display)
{
    return !run({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(x),
                 QString::number(y), QStringLiteral("click"), QStringLiteral("1")},
                display)
                .isNull();
}

inline bool key(const QString &name, const QString &display)
{
    return !run({QStringLiteral("key"), name}, display).isNull();
}

// Text typed on the window that has the keyboard.
inline bool type(const QString &text, const QString &display)
{
    return !run({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("5"), text}, display).isNull();
}

inline bool available()
{
    return !QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty();
}

// The titles of the windows found by a search (the ids it prints, one a line).
inline QStringList titlesOf(const QByteArray &ids, const QString &display)
{
    QStringList titles;
    for (const QByteArray &id : ids.trimmed().split('\n')) {
        if (!id.isEmpty())
            titles << QString::fromUtf8(run({QStringLiteral("getwindowname"), QString::fromLatin1(id)}, display))
                          .trimmed();
    }
    return titles;
}

// The titles of the shown windows whose title matches the pattern (an extended regular expression).
inline QStringList shownWindows(const QString &pattern, const QString &display)
{
    return titlesOf(
        run({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), pattern}, display),
        display);
}

// The shown windows of one process whose title matches the pattern (--all: both conditions, not either).
inline QByteArray windowsOf(qint64 pid, const QString &pattern, const QString &display)
{
    return run({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--all"),
                QStringLiteral("--pid"), QString::number(pid), QStringLiteral("--name"), pattern},
               display);
}

inline QStringList shownWindowsOf(qint64 pid, const QString &pattern, const QString &display)
{
    return titlesOf(windowsOf(pid, pattern, display), display);
}

// Gives the keyboard to the shown window of that process whose title matches, as a click on it would (there
// is no window manager to do it). False when there is no such window.
inline bool focusWindowOf(qint64 pid, const QString &pattern, const QString &display)
{
    const QByteArray id = windowsOf(pid, pattern, display).trimmed().split('\n').value(0);
    if (id.isEmpty())
        return false;
    // Its answer says nothing: without a window manager the focus moves but --sync may not see it.
    run({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::fromLatin1(id)}, display, 5000);
    return true;
}

// The program's own windows, as they are laid out.

// "Моя сеть" from the main window's button.
inline bool openMyNetwork(const QString &display)
{
    const QString main = window(QStringLiteral("Zarnet Vesko"), display);
    return !main.isEmpty() && click(main, 224, 348, display) && !window(QStringLiteral("Моя сеть"), display).isEmpty();
}

// In the open "Моя сеть": the WMID box, "Добавить", and Enter on its question; true once the question has
// gone, the addition made.
inline bool addInMyNetwork(const QString &wmid, const QString &display)
{
    const QString web = window(QStringLiteral("Моя сеть"), display);
    if (web.isEmpty() || !click(web, 136, 249, display) || !type(wmid, display) || !click(web, 244, 248, display) ||
        window(QStringLiteral("Добавление нового участника"), display).isEmpty() ||
        !key(QStringLiteral("Return"), display))
        return false;
    return QTest::qWaitFor([&] { return !isShown(QStringLiteral("Добавление нового участника"), display); }, 15000);
}

} // namespace Xdotool
