#include "widgets/look.h"

#include <QBitmap>
#include <QDir>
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
