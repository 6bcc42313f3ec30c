#pragma once

#include <QColor>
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

// The colours the windows give their texts: links and the news line blue, the notice red.
inline const QColor linkBlue{0, 0, 255};
inline const QColor noticeRed{255, 0, 0};

// WCAG 2 relative luminance of a colour, 0 for black to 1 for white.
double relativeLuminance(const QColor &color);
// WCAG 2 contrast ratio of two colours, 1 to 21.
double contrastRatio(const QColor &a, const QColor &b);
// A background whose lightness is below one half.
bool isDark(const QColor &background);
// The colour a text of colour `given` takes on `background`: `given` itself on a light background; on a
// dark one the same hue, as little lighter (or, where no lighter one will do, darker) as it takes to stand
// out at 4.5:1 at least.
QColor readableOn(const QColor &given, const QColor &background);
// Gives a label's text the colour `given` as readableOn() makes it for the label's background, and again
// whenever its palette changes (a new palette of its window or of the application included).
void setTextColor(QWidget *label, const QColor &given);

QCursor handCursor();
QIcon programIcon();
QIcon windowIcon(); // shared by the secondary windows

// A fixed-size window of the given client area: no resizing, no maximise.
void fixDialogSize(QWidget *window, int widthTwips, int heightTwips);

} // namespace Look
