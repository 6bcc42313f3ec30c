// The real main window, started as the program starts it: exits when its level page has loaded.
//   startup_program FOLDER SITE [--idle SECONDS | --memory]
// With --idle it stays through the given seconds of the news wait instead and prints the CPU time the
// process spent in them: "idle_cpu_ms=N". With --memory it prints the memory of its process tree when the
// page has loaded and again once the news line has arrived and the tree has settled (at 2.5 s after start).
#include "app/startup.h"
#include "main_window/main_window.h"
#include "shared/settings.h"

#include "cpu_time.h"
#include "tree_memory.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWebEngineView>

#include <algorithm>
#include <cstdio>

int main(int argc, char **argv)
{
    QElapsedTimer sinceStart;
    sinceStart.start();
    Startup::prepareProcess();
    QApplication app(argc, argv);
    Startup::prepareApplication(app);
    if (argc < 3)
        return 2;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString site = QString::fromLocal8Bit(argv[2]);
    const bool memory = argc > 3 && qstrcmp(argv[3], "--memory") == 0;
    const int idleSeconds = argc > 4 && qstrcmp(argv[3], "--idle") == 0 ? atoi(argv[4]) : 0;

    auto window = std::make_unique<MainWindow>(Settings::load(folder, site), folder);
    double start = 0;
    if (idleSeconds > 0) {
        // The news wait begins at the first tick, one second after the window was made.
        QTimer::singleShot(1500, [&] { start = cpuMs(); });
        QTimer::singleShot(1500 + idleSeconds * 1000, [&] {
            std::printf("idle_cpu_ms=%.1f\n", cpuMs() - start);
            window->close();
            QCoreApplication::quit();
        });
    } else if (memory) {
        bool loaded = false, news = false;
        const auto settled = [&] {
            if (!loaded || !news)
                return;
            QTimer::singleShot(std::max<qint64>(0, 2500 - sinceStart.elapsed()), [] {
                printTreeMemory("news");
                QCoreApplication::quit();
            });
        };
        QObject::connect(window->webBrowser(), &QWebEngineView::loadFinished, &app, [&] {
            if (loaded)
                return;
            loaded = true;
            printTreeMemory("load");
            settled();
        });
        QObject::connect(window.get(), &MainWindow::newsShown, &app, [&] {
            news = true;
            settled();
        });
    } else {
        QObject::connect(window->webBrowser(), &QWebEngineView::loadFinished, &app, [] { QCoreApplication::quit(); });
    }
    window->start();
    const int rc = app.exec();
    window.reset();
    return rc;
}
