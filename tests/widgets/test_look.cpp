// The program's icon as the windows show it: the drawing of resources/icons, in every size the build
// exported, the same in the main window and the secondary windows.
#include "widget_test_main.h"
#include "widgets/look.h"

#include <QImage>
#include <QTest>
#include <QWidget>

#include <algorithm>

class TestLook : public QObject {
    Q_OBJECT
private slots:
    void iconComesInEveryThemeSize()
    {
        QList<QSize> sizes = Look::programIcon().availableSizes();
        std::sort(sizes.begin(), sizes.end(), [](QSize a, QSize b) { return a.width() < b.width(); });
        QCOMPARE(sizes,
                 (QList<QSize>{{16, 16}, {22, 22}, {24, 24}, {32, 32}, {48, 48}, {64, 64}, {128, 128}, {256, 256}}));
    }

    void iconIsTheCoinWithItsNetwork()
    {
        const QImage image = Look::programIcon().pixmap(256).toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(image.size(), QSize(256, 256));
        QCOMPARE(qAlpha(image.pixel(2, 2)), 0); // round: the corners are clear
        const QColor rim = image.pixelColor(128, 14), face = image.pixelColor(80, 100),
                     hub = image.pixelColor(128, 136), node = image.pixelColor(200, 100);
        QVERIFY2(rim.red() > 200 && rim.blue() < 150, qPrintable(rim.name()));    // gold
        QVERIFY2(face.blue() > 150 && face.red() < 100, qPrintable(face.name())); // blue
        QVERIFY2(hub.red() > 200 && hub.blue() < 100, qPrintable(hub.name()));    // the gold hub
        QCOMPARE(node, QColor(Qt::white));                                        // a participant
    }

    void secondaryWindowsShowTheSameIcon()
    {
        QWidget dialog;
        Look::fixDialogSize(&dialog, 4500, 3000);
        for (int size : {16, 32, 48})
            QCOMPARE(dialog.windowIcon().pixmap(size).toImage(), Look::programIcon().pixmap(size).toImage());
    }
};

VESKO_WIDGET_TEST_MAIN(TestLook)
#include "test_look.moc"
