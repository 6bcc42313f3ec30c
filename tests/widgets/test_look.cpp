// The program's icon as the windows show it: the drawing of resources/icons, in every size the build
// exported, the same in the main window and the secondary windows. The colours of links and notices on
// light and dark backgrounds.
#include "contrast.h"
#include "dark_palette.h"
#include "widget_test_main.h"
#include "widgets/clickable_label.h"
#include "widgets/look.h"

#include <QImage>
#include <QTest>
#include <QWidget>

Q_DECLARE_METATYPE(QColor)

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

    // On a light background (lightness one half or more) a colour is shown as it was given, whatever its
    // contrast.
    void coloursStayAsGivenOnLight_data()
    {
        QTest::addColumn<QColor>("given");
        QTest::addColumn<QColor>("background");
        for (const QColor &background : {QColor(255, 255, 255), QColor(0xef, 0xef, 0xef), QColor(0xc0, 0xc0, 0xc0),
                                         QColor(0x80, 0x80, 0x80), QColor(0xff, 0xff, 0xc0)}) {
            QTest::addRow("blue on %s", qPrintable(background.name())) << QColor(0, 0, 255) << background;
            QTest::addRow("red on %s", qPrintable(background.name())) << QColor(255, 0, 0) << background;
        }
    }
    void coloursStayAsGivenOnLight()
    {
        QFETCH(QColor, given);
        QFETCH(QColor, background);
        QCOMPARE(Look::readableOn(given, background), given);
    }

    // On a dark background the colour keeps its hue and stands out at 4.5:1 at least; so near the middle
    // that no lighter one would do, it turns darker.
    void coloursStandOutOnDark_data()
    {
        QTest::addColumn<QColor>("given");
        QTest::addColumn<int>("hue");
        QTest::addColumn<QColor>("background");
        for (const QColor &background :
             {QColor(0, 0, 0), QColor(0x2d, 0x2d, 0x2d), QColor(0x35, 0x35, 0x35), QColor(0x3c, 0x3f, 0x41),
              QColor(0x1e, 0x1e, 0x5a), QColor(0x5a, 0x1e, 0x1e), QColor(0x7f, 0x7f, 0x7f)}) {
            QTest::addRow("blue on %s", qPrintable(background.name())) << QColor(0, 0, 255) << 240 << background;
            QTest::addRow("red on %s", qPrintable(background.name())) << QColor(255, 0, 0) << 0 << background;
        }
    }
    void coloursStandOutOnDark()
    {
        QFETCH(QColor, given);
        QFETCH(int, hue);
        QFETCH(QColor, background);
        const QColor shown = Look::readableOn(given, background);
        QVERIFY2(wcagContrast(shown, background) >= 4.5, qPrintable(shown.name()));
        QVERIFY2(hueNear(shown, hue), qPrintable(shown.name()));
    }

    // A link follows the palette of its window: readable on a dark one, the given blue again on a light one.
    void linkColourFollowsThePalette()
    {
        QWidget window;
        auto *link = new ClickableLabel(&window);
        Look::makeLink(link);
        QCOMPARE(link->palette().color(QPalette::WindowText), QColor(0, 0, 255));
        const QPalette light = window.palette();
        window.setPalette(darkPalette());
        const QColor dark = link->palette().color(QPalette::WindowText);
        QVERIFY2(wcagContrast(dark, QColor(0x2d, 0x2d, 0x2d)) >= 4.5, qPrintable(dark.name()));
        QVERIFY2(hueNear(dark, 240), qPrintable(dark.name()));
        window.setPalette(light);
        QCOMPARE(link->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    }

    // Pixel for pixel the exported file of each size (with the alpha multiplied in, as a window holds it).
    void secondaryWindowsShowTheSameIcon_data()
    {
        QTest::addColumn<int>("size");
        for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
            QTest::addRow("%d px", size) << size;
    }
    void secondaryWindowsShowTheSameIcon()
    {
        QFETCH(int, size);
        const QImage file = QImage(QStringLiteral(VESKO_ICON_DIR "/zarnet-vesko-%1.png").arg(size))
                                .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(file.size(), QSize(size, size));
        QWidget dialog;
        Look::fixDialogSize(&dialog, 4500, 3000);
        QCOMPARE(dialog.windowIcon().pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), file);
    }
};

VESKO_WIDGET_TEST_MAIN(TestLook)
#include "test_look.moc"
