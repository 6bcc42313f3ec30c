// What an X display shows of a window, for the tests that compare pixels: a client of that display
// (DISPLAY, the xcb platform) that reads lines "WINDOW X Y WIDTH HEIGHT FILE" on standard input and, for each,
// writes the rectangle of the window as the X server holds it to FILE (PNG), then answers "ok" or "failed".
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    QScreen *screen = QGuiApplication::primaryScreen();
    std::string line;
    while (std::getline(std::cin, line)) {
        const QStringList words = QString::fromStdString(line).split(u' ', Qt::SkipEmptyParts);
        bool ok = words.size() == 6 && screen;
        if (ok) {
            const QPixmap shot = screen->grabWindow(WId(words[0].toULongLong()), words[1].toInt(), words[2].toInt(),
                                                    words[3].toInt(), words[4].toInt());
            ok = !shot.isNull() && shot.toImage().save(words[5], "PNG");
        }
        std::printf("%s\n", ok ? "ok" : "failed");
        std::fflush(stdout);
    }
    return 0;
}
