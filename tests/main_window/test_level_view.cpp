// The level page as the real browser shows it, and what a page file put into the program folder after the
// start can do there: read nothing, follow no link to a folder, keep the program's links going through
// Open_Link.
#include "controls.h"
#include "files.h"
#include "immutable.h"
#include "main_window/main_window.h"
#include "profiles.h"
#include "recorders.h"
#include "web_test_main.h"
#include "widgets/clickable_label.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <memory>
#include <optional>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// A main window started on level 0 in a folder of its own, its first page loaded.
struct Started {
    QTemporaryDir dir;
    MainWindow w{settingsAt(0), dir.path()};

    Started()
    {
        QSignalSpy loaded(w.webBrowser(), &QWebEngineView::loadFinished);
        w.load();
        w.show();
        if (!QTest::qWaitForWindowExposed(&w) || (loaded.isEmpty() && !loaded.wait(20000)))
            qFatal("main window not ready");
    }
    QString file(int level) const { return dir.filePath(u"Level%1.htm"_s.arg(level)); }

    // Selects the tab as a click does and waits for its page; false when it did not finish loading.
    bool show(int level)
    {
        QSignalSpy loaded(w.webBrowser(), &QWebEngineView::loadFinished);
        QTest::mouseClick(part<ClickableLabel>(w, u"Level_%1"_s.arg(level)), Qt::LeftButton);
        return !loaded.isEmpty() || loaded.wait(20000);
    }
};

QString bodyText(QWebEngineView *view)
{
    // Shared with the callback, which may come after the wait has given up.
    const auto text = std::make_shared<std::optional<QString>>();
    view->page()->toPlainText([text](const QString &t) { *text = t; });
    (void)QTest::qWaitFor([&] { return text->has_value(); }, 10000);
    return text->value_or(u"<no answer>"_s);
}

} // namespace

class TestLevelView : public QObject {
    Q_OBJECT
private slots:
    // A page planted after the start tries every way a page has of reading a local file and writes what it
    // got into its title. None of it comes through: scripts do not run, and a local page reaches no other
    // local file (and no remote one).
    void aPlantedPageReadsNoLocalFile()
    {
        QTemporaryDir secrets;
        const QString secret = secrets.filePath(u"secret.txt"_s);
        QVERIFY(writeFile(secret, "SECRET-CREDENTIAL"));
        const QByteArray url = QUrl::fromLocalFile(secret).toEncoded();
        Started program;
        QVERIFY(
            writeFile(program.file(3),
                      "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>planted</title><script>\n"
                      "var got = [];\n"
                      "try { var x = new XMLHttpRequest(); x.open('GET', '" +
                          url +
                          "', false); x.send(); got.push('xhr:' + x.responseText); } catch (e) {}\n"
                          "window.onload = function () {\n"
                          "  try { got.push('frame:' + document.getElementById('f').contentDocument.body.innerText); }"
                          " catch (e) {}\n"
                          "  try { got.push('object:' + document.getElementById('o').contentDocument.body.innerText); }"
                          " catch (e) {}\n"
                          "  if (got.length) document.title = got.join(' ');\n"
                          "};\n"
                          "</script></head><body><p>planted page</p><iframe id=\"f\" src=\"" +
                          url + "\"></iframe><object id=\"o\" data=\"" + url +
                          "\" type=\"text/plain\"></object></body></html>\n"));

        QVERIFY(program.show(3));
        QCOMPARE(program.w.webBrowser()->url(), QUrl::fromLocalFile(program.file(3)));
        QCOMPARE(program.w.webBrowser()->title(), u"planted"_s);
        const QString text = bodyText(program.w.webBrowser());
        QVERIFY2(text.contains(u"planted page"_s), qPrintable(text));
        QVERIFY(!text.contains(u"SECRET"_s));

        const QWebEngineSettings *settings = program.w.webBrowser()->page()->settings();
        QVERIFY(!settings->testAttribute(QWebEngineSettings::JavascriptEnabled));
        QVERIFY(!settings->testAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls));
        QVERIFY(!settings->testAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls));
    }

    // A page file put in place of Level3.htm after the start that is no regular file: the program's own
    // page is shown instead, never a folder listing, and nothing waits on a FIFO; when the folder lets
    // nothing be removed, an empty page.
    void aPageFileThatIsNoFileIsNotShown_data()
    {
        QTest::addColumn<QString>("there");
        QTest::addColumn<bool>("locked"); // the folder immutable
        QTest::addColumn<QString>("title");
        QTest::newRow("link to a folder") << u"link to a folder"_s << false << u"3 уровень"_s;
        QTest::newRow("FIFO") << u"FIFO"_s << false << u"3 уровень"_s;
        QTest::newRow("link to a folder, nothing removable") << u"link to a folder"_s << true << u"about:blank"_s;
        QTest::newRow("FIFO, nothing removable") << u"FIFO"_s << true << u"about:blank"_s;
    }
    void aPageFileThatIsNoFileIsNotShown()
    {
        QFETCH(QString, there);
        QFETCH(bool, locked);
        QFETCH(QString, title);
        QTemporaryDir listed;
        QVERIFY(writeFile(listed.filePath(u"private-name.txt"_s), "x"));
        Started program;
        const QString path = program.file(3);
        QVERIFY(there == u"FIFO" ? mkfifo(QFile::encodeName(path).constData(), 0600) == 0
                                 : QFile::link(listed.path(), path));
        Immutable lock(program.dir.path());
        if (locked && !lock.isOn())
            QSKIP("this file system has no immutable attribute");
        if (!locked)
            QVERIFY(lock.lift());

        QVERIFY(program.show(3));
        QCOMPARE(program.w.webBrowser()->title(), title);
        QCOMPARE(program.w.webBrowser()->url(), locked ? QUrl(u"about:blank"_s) : QUrl::fromLocalFile(program.file(3)));
        const QString text = bodyText(program.w.webBrowser());
        QVERIFY2(!text.contains(u"private-name"_s), qPrintable(text));
        QVERIFY(lock.lift());
        QCOMPARE(readFile(listed.filePath(u"private-name.txt"_s)), QByteArray("x"));
    }

    // A link of a level page, clicked as a participant clicks it: mailto: and wmk: go to the shell through
    // Open_Link; a link to a local folder or file goes nowhere, and the page stays.
    void linksOfAPage_data()
    {
        QTest::addColumn<QByteArray>("href");
        QTest::addColumn<QStringList>("opened");
        QTest::newRow("mailto") << "mailto:curator@example.org"_ba << QStringList{u"mailto:curator@example.org"_s};
        QTest::newRow("wmk") << "wmk:msgto?to=123"_ba << QStringList{u"wmk:msgto?to=123"_s};
        QTest::newRow("local folder") << "file:///"_ba << QStringList();
        QTest::newRow("local file") << "file:///etc/passwd"_ba << QStringList();
    }
    void linksOfAPage()
    {
        QFETCH(QByteArray, href);
        QFETCH(QStringList, opened);
        RecordingShell shell;
        Started program;
        // The link covers the whole page, so that the pointer is on it anywhere.
        QVERIFY(writeFile(program.file(2), "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>links</title>"
                                           "</head><body style=\"margin:0\"><a href=\"" +
                                               href +
                                               "\" style=\"position:fixed;left:0;top:0;width:100%;height:100%\">"
                                               "link</a></body></html>\n"));
        QVERIFY(program.show(2));
        QWebEngineView *view = program.w.webBrowser();
        QWidget *surface = view->focusProxy();
        QVERIFY(surface);
        // Once the page tells that the pointer is on its link, it takes the click.
        QSignalSpy hovered(view->page(), &QWebEnginePage::linkHovered);
        for (int i = 0; i < 100 && hovered.isEmpty(); ++i) {
            QTest::mouseMove(surface, QPoint(surface->width() / 2 + i % 2 * 10, surface->height() / 2));
            hovered.wait(100);
        }
        QVERIFY(!hovered.isEmpty());
        // A click on a link starts a load, which ends (failing, when nothing else is shown) once the link
        // has reached the shell or has been refused.
        QSignalSpy finished(view, &QWebEngineView::loadFinished);
        QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(surface->width() / 2, surface->height() / 2));
        QVERIFY(finished.wait(10000));
        QCOMPARE(shell.opened, opened);
        QCOMPARE(view->title(), u"links"_s);
        QCOMPARE(view->url(), QUrl::fromLocalFile(program.file(2)));
    }

    // The view's own menu still goes back to the page shown before and reloads the one shown.
    void backAndReloadOfTheView()
    {
        Started program;
        QVERIFY(program.show(1));
        QWebEngineView *view = program.w.webBrowser();
        QCOMPARE(view->title(), u"1 уровень"_s);
        QSignalSpy finished(view, &QWebEngineView::loadFinished);
        view->page()->triggerAction(QWebEnginePage::Back);
        QVERIFY(finished.wait(20000));
        QVERIFY(finished.last().at(0).toBool());
        QCOMPARE(view->url(), QUrl::fromLocalFile(program.file(0)));
        QCOMPARE(view->title(), u"Начало"_s);
        view->page()->triggerAction(QWebEnginePage::Reload);
        QVERIFY(finished.wait(20000));
        QVERIFY(finished.last().at(0).toBool());
        QCOMPARE(view->url(), QUrl::fromLocalFile(program.file(0)));
    }
};

VESKO_WEB_TEST_MAIN(TestLevelView)
#include "test_level_view.moc"
