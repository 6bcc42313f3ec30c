#include "shared/look.h"

#include <QBitmap>
#include <QPalette>
#include <QStringList>
#include <QWidget>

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
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, QColor(0, 0, 255));
    label->setPalette(pal);
    label->setCursor(handCursor());
}

QCursor handCursor()
{
    static const QCursor cursor(QBitmap(QStringLiteral(":/cursor/hand.xbm")),
                                QBitmap(QStringLiteral(":/cursor/hand_mask.xbm")), 6, 0);
    return cursor;
}

QIcon programIcon()
{
    QIcon icon;
    icon.addFile(QStringLiteral(":/icons/zarnet-vesko-16.png"));
    icon.addFile(QStringLiteral(":/icons/zarnet-vesko-32.png"));
    icon.addFile(QStringLiteral(":/icons/zarnet-vesko-64.png"));
    return icon;
}

QIcon windowIcon()
{
    QIcon icon;
    icon.addFile(QStringLiteral(":/icons/window-16.png"));
    icon.addFile(QStringLiteral(":/icons/window-32.png"));
    return icon;
}

void fixDialogSize(QWidget *window, int widthTwips, int heightTwips)
{
    window->setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    window->setFixedSize(px(widthTwips), px(heightTwips));
    window->setWindowIcon(windowIcon());
}

} // namespace Look
