// The least the same stack does for the same result: a web view that shows the page file.
//   startup_baseline PAGE [--idle SECONDS | --memory]
// --memory prints the memory of its process tree when the page has loaded and again at 2.5 s after start,
// the moment the program is measured once its news line has arrived.
#include "cpu_time.h"
#include "tree_memory.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QUrl>
#include <QWebEngineView>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>

int main(int argc, char **argv)
{
    QElapsedTimer sinceStart;
    sinceStart.start();
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const bool memory = argc > 2 && qstrcmp(argv[2], "--memory") == 0;
    const int idleSeconds = argc > 3 && qstrcmp(argv[2], "--idle") == 0 ? atoi(argv[3]) : 0;

    auto view = std::make_unique<QWebEngineView>();
    view->resize(577, 201);
    double start = 0;
    if (idleSeconds > 0) {
        QTimer::singleShot(1500, [&] { start = cpuMs(); });
        QTimer::singleShot(1500 + idleSeconds * 1000, [&] {
            std::printf("idle_cpu_ms=%.1f\n", cpuMs() - start);
            QCoreApplication::quit();
        });
    } else if (memory) {
        bool loaded = false;
        QObject::connect(view.get(), &QWebEngineView::loadFinished, &app, [&] {
            if (loaded)
                return;
            loaded = true;
            printTreeMemory("load");
            QTimer::singleShot(std::max<qint64>(0, 2500 - sinceStart.elapsed()), [] {
                printTreeMemory("news");
                QCoreApplication::quit();
            });
        });
    } else {
        QObject::connect(view.get(), &QWebEngineView::loadFinished, &app, [] { QCoreApplication::quit(); });
    }
    view->load(QUrl::fromLocalFile(QString::fromLocal8Bit(argv[1])));
    view->show();
    const int rc = app.exec();
    view.reset();
    return rc;
}
