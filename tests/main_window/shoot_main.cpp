// Screenshots of the main window with its level page and a news line, and with the keyboard focus on the
// tab strip, for `make screenshots`.
#include "app/startup.h"
#include "http_test_server.h"
#include "main_window/main_window.h"
#include "main_window/news_fetch.h"
#include "profiles.h"
#include "shoot.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineView>

int main(int argc, char **argv)
{
    Startup::prepareProcess();
    QApplication app(argc, argv);
    Startup::prepareApplication(app);
    prepareShots();
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");

    HttpTestServer site;
    site.setReply("/news.txt", {QByteArray("okОткрыт приём заявок на 3 уровень;https://zarnet.example/news")});
    QTemporaryDir dir;
    const Settings s = settingsAt(2, site.base());
    int rc = 0;
    {
        MainWindow w(s, dir.path());
        QSignalSpy loaded(w.webBrowser(), &QWebEngineView::loadFinished);
        QSignalSpy news(&w, &MainWindow::newsShown);
        w.start();
        loaded.wait(20000);
        if (news.isEmpty())
            news.wait(20000);
        rc = shootWindow(&w, out, QStringLiteral("main")) ? 0 : 1;
        // Tab from the first button to the tab strip, as the keyboard gets there.
        w.activateWindow();
        if (!QTest::qWaitForWindowActive(&w))
            return 1;
        for (int i = 0; i < 10 && QApplication::focusWidget() && QApplication::focusWidget()->objectName() != u"Level";
             ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        rc |= shootWindow(&w, out, QStringLiteral("main_tabs_focus")) ? 0 : 1;
    }
    return rc;
}
