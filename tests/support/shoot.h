#pragma once

#include "dark_palette.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QString>
#include <QTest>
#include <QWidget>

#include <cstdio>

// `make screenshots` runs each shoot program twice, the second time with VESKO_SHOTS_DARK set: the windows
// on a dark desktop, their files named "<name>_dark.png".
inline bool darkShots()
{
    return qEnvironmentVariableIsSet("VESKO_SHOTS_DARK");
}

// Before the windows are made: the dark desktop's palette when asked for.
inline void prepareShots()
{
    if (darkShots())
        QApplication::setPalette(darkPalette());
}

// Writes a PNG of a shown window, frame excluded, as the screen shows it (web views included).
inline bool shootWindow(QWidget *window, const QString &folder, QString name)
{
    if (darkShots())
        name += QStringLiteral("_dark");
    QTest::qWait(300); // let the window paint
    QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    const QRect r = window->geometry();
    const QPixmap shot = screen->grabWindow(0, r.x(), r.y(), r.width(), r.height());
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    const bool ok = shot.save(path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}
