#pragma once

#include "controls.h"
#include "keys.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QRegion>
#include <QString>
#include <QTest>
#include <QWidget>

// Screenshots of a window at its focus stops (QWidget::grab, which draws on the offscreen platform too),
// to see that the focus shows: the control's place and the margin around it, where a focus ring is drawn,
// must look different with the focus and without it.

// The control's place in the window with `margin` pixels around it.
inline QRect placeOf(QWidget &window, const QWidget *control, int margin = 4)
{
    return QRect(control->mapTo(&window, QPoint(0, 0)), control->size()).adjusted(-margin, -margin, margin, margin);
}

// The margin around the control alone, for a control whose own content may change by itself (the page).
inline QRegion marginOf(QWidget &window, const QWidget *control, int margin = 4)
{
    return QRegion(placeOf(window, control, margin)) - QRegion(placeOf(window, control, 0));
}

inline QImage shotOf(QWidget &window)
{
    return window.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Empty when the focus shows on `control`: `with` and `without` (shots of the window with the focus on it and
// elsewhere) differ in `where` over at least half the length of the control's outline, more than a text
// cursor would. Otherwise what was seen, and where both shots were saved.
inline QString focusShownOn(const QWidget *control, const QImage &with, const QImage &without, const QRegion &where)
{
    int differing = 0;
    for (const QRect &r : where)
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (with.valid(x, y) && with.pixel(x, y) != without.pixel(x, y))
                    ++differing;
    const int wanted = control->width() + control->height();
    if (differing >= wanted)
        return {};
    const QString base = QDir::temp().filePath(QStringLiteral("focus-%1").arg(control->objectName()));
    with.save(base + QStringLiteral("-with.png"));
    without.save(base + QStringLiteral("-without.png"));
    return QStringLiteral("%1: %2 pixels differ, %3 wanted; shots in %4-with.png and -without.png")
        .arg(control->objectName())
        .arg(differing)
        .arg(wanted)
        .arg(base);
}

// Tab from the control `before` onto `control`: the focus lands there, and shows at the control's place.
inline void checkFocusShowsAfterTab(QWidget &window, const QString &before, const QString &control)
{
    QWidget *target = part<QWidget>(window, control);
    part<QWidget>(window, before)->setFocus(Qt::TabFocusReason);
    const QImage without = shotOf(window);
    pressKey(QStringLiteral("Tab"));
    QCOMPARE(QApplication::focusWidget(), target);
    const QString seen = focusShownOn(target, shotOf(window), without, placeOf(window, target));
    QVERIFY2(seen.isEmpty(), qPrintable(seen));
}

// The window as it opened: the focus is on `control` and shows there, against the window once Tab has moved
// the focus on.
inline void checkFocusShowsAsOpened(QWidget &window, const QString &control)
{
    QWidget *target = part<QWidget>(window, control);
    QCOMPARE(QApplication::focusWidget(), target);
    const QImage opened = shotOf(window);
    pressKey(QStringLiteral("Tab"));
    const QString seen = focusShownOn(target, opened, shotOf(window), placeOf(window, target));
    QVERIFY2(seen.isEmpty(), qPrintable(seen));
}
