#pragma once

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QString>
#include <QTest>
#include <QWidget>

#include <cstdio>

// Writes a PNG of a shown window, frame excluded, as the screen shows it (web views included).
inline bool shootWindow(QWidget *window, const QString &folder, const QString &name)
{
    QTest::qWait(300); // let the window paint
    QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    const QRect r = window->geometry();
    const QPixmap shot = screen->grabWindow(0, r.x(), r.y(), r.width(), r.height());
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    const bool ok = shot.save(path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}
