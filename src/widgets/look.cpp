#include "widgets/look.h"

#include <QBitmap>
#include <QDir>
#include <QEvent>
#include <QPalette>
#include <QStringList>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

// Keeps a label's text in its colour, made readable on the label's background, through palette changes.
class TextColor : public QObject {
public:
    TextColor(QWidget *label, const QColor &given) : QObject(label), m_label(label), m_given(given)
    {
        label->installEventFilter(this);
        apply();
    }
    void setGiven(const QColor &given)
    {
        m_given = given;
        apply();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A new application palette reaches the label as a change of its own palette too.
        if (watched == m_label && event->type() == QEvent::PaletteChange)
            apply();
        return false;
    }

private:
    void apply()
    {
        // Setting the colour it already has sends no further PaletteChange.
        QPalette pal = m_label->palette();
        const QColor color = Look::readableOn(m_given, pal.color(QPalette::Window));
        if (pal.color(QPalette::WindowText) == color)
            return;
        pal.setColor(QPalette::WindowText, color);
        m_label->setPalette(pal);
    }

    QWidget *m_label;
    QColor m_given;
};

double linear(double channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

} // namespace

namespace Look {

QFont defaultFont()
{
    QFont f;
    // Liberation Sans has Arial's metrics, the closest a Linux desktop has to MS Sans Serif's.
    f.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                   QStringLiteral("Liberation Sans"), QStringLiteral("Arial"), QStringLiteral("DejaVu Sans")});
    f.setPointSizeF(8.25);
    return f;
}

QFont boldFont()
{
    QFont f = defaultFont();
    f.setBold(true);
    return f;
}

void makeLink(QWidget *label, bool bold)
{
    QFont f = bold ? boldFont() : defaultFont();
    f.setUnderline(!bold);
    label->setFont(f);
    setTextColor(label, linkBlue);
    label->setCursor(handCursor());
}

double relativeLuminance(const QColor &color)
{
    const QColor c = color.toRgb();
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = relativeLuminance(a), lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

bool isDark(const QColor &background)
{
    return background.toHsl().lightnessF() < 0.5;
}

QColor readableOn(const QColor &given, const QColor &background)
{
    constexpr double wanted = 4.5;
    if (!isDark(background) || contrastRatio(given, background) >= wanted)
        return given;
    // Along the lightness of the colour's own hue and saturation the luminance only grows, so the least
    // change that is enough is found by halving; lighter first, as the background is dark.
    const QColor hsl = given.toHsl();
    const auto at = [&](double lightness) {
        return QColor::fromHslF(hsl.hslHueF(), hsl.hslSaturationF(), float(lightness));
    };
    const auto least = [&](double from, double to) {
        for (int i = 0; i < 24; ++i) {
            const double middle = (from + to) / 2;
            (contrastRatio(at(middle), background) >= wanted ? to : from) = middle;
        }
        return at(to);
    };
    const double lightness = hsl.lightnessF();
    if (contrastRatio(at(1), background) >= wanted)
        return least(lightness, 1);
    if (contrastRatio(at(0), background) >= wanted)
        return least(lightness, 0);
    // A background so near the middle that neither end of the hue is enough: the better end.
    return contrastRatio(at(1), background) >= contrastRatio(at(0), background) ? at(1) : at(0);
}

void setTextColor(QWidget *label, const QColor &given)
{
    for (QObject *child : label->children()) {
        if (auto *kept = dynamic_cast<TextColor *>(child)) {
            kept->setGiven(given);
            return;
        }
    }
    new TextColor(label, given);
}

QCursor handCursor()
{
    static const QCursor cursor(QBitmap(QStringLiteral(":/cursor/hand.xbm")),
                                QBitmap(QStringLiteral(":/cursor/hand_mask.xbm")), 6, 0);
    return cursor;
}

QIcon programIcon()
{
    // Every size the build exported from resources/icons/zarnet-vesko.svg.
    static const QIcon icon = [] {
        QIcon exported;
        const QDir icons(QStringLiteral(":/icons"));
        for (const QString &name : icons.entryList(QDir::Files))
            exported.addFile(icons.filePath(name));
        return exported;
    }();
    return icon;
}

QIcon windowIcon()
{
    return programIcon(); // the secondary windows carry the program's icon too
}

void fixDialogSize(QWidget *window, int widthTwips, int heightTwips)
{
    window->setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    window->setFixedSize(px(widthTwips), px(heightTwips));
    window->setWindowIcon(windowIcon());
}

} // namespace Look
