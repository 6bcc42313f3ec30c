#pragma once

#include <QCursor>
#include <QFont>
#include <QIcon>

class QWidget;

// The shared look of the windows: fonts, the pointing-hand cursor, the icons.
namespace Look {

// Pixels from twips at 96 dots per inch.
constexpr int px(int twips)
{
    return twips / 15;
}

// The window's default font: "MS Sans Serif" 8.25 pt, or the nearest the system has.
QFont defaultFont();
// The font of instruction labels: the same, bold.
QFont boldFont();
// Blue underlined link font and colour for a label.
void makeLink(QWidget *label, bool bold = false);

QCursor handCursor();
QIcon programIcon();
QIcon windowIcon(); // shared by the secondary windows

// A fixed-size window of the given client area: no resizing, no maximise.
void fixDialogSize(QWidget *window, int widthTwips, int heightTwips);

} // namespace Look
