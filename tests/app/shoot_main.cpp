// Screenshot of the main window with its level page, for `make screenshots`.
#include "app/main_window.h"
#include "app/startup.h"
#include "shoot.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWebEngineView>

int main(int argc, char **argv)
{
    Startup::prepareProcess();
    QApplication app(argc, argv);
    Startup::prepareApplication(app);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");

    QTemporaryDir dir;
    Settings s;
    s.siteBase = QStringLiteral("http://127.0.0.1:9");
    s.profile.available = true;
    s.profile.Current_Level = 2;
    int rc = 0;
    {
        MainWindow w(s, dir.path());
        QSignalSpy loaded(w.webBrowser(), &QWebEngineView::loadFinished);
        w.start();
        loaded.wait(20000);
        QTest::qWait(500);
        rc = shootWindow(&w, out, QStringLiteral("main")) ? 0 : 1;
    }
    return rc;
}
