#include "app/main_window.h"
#include "app/news.h"
#include "app/news_ticker.h"
#include "http_test_server.h"
#include "recorders.h"
#include "shared/clickable_label.h"
#include "web_test_main.h"

#include <QElapsedTimer>
#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

namespace {

Settings siteSettings(const QString &base)
{
    Settings s;
    s.siteBase = base;
    s.profile.available = true;
    s.profile.Current_Level = 1;
    return s;
}

ClickableLabel *newsLabel(MainWindow &w)
{
    return w.findChild<ClickableLabel *>(QStringLiteral("Label_update"));
}

// The main window started against a site in a folder of its own, as the program starts it.
struct StartedWindow {
    QTemporaryDir dir;
    MainWindow w;
    QSignalSpy done; // the fetch has ended

    explicit StartedWindow(const QString &base, std::chrono::milliseconds limit = 20s)
        : w(siteSettings(base), dir.path(), limit), done(w.news(), &NewsTicker::finished)
    {
        w.load();
        w.show();
    }
};

// A port that nobody listens on.
quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace

class TestNewsTicker : public QObject {
    Q_OBJECT
private slots:
    void bodiesFromTheSite_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("link"); // "@" stands for the site root
        QTest::newRow("further pieces") << QByteArray("okНовый уровень открыт;http://zarnet.example/n;ещё;и ещё")
                                        << QStringLiteral("Новый уровень открыт") << QStringLiteral("http://zarnet.example/n");
        QTest::newRow("empty news text") << QByteArray("ok;https://x.example/") << QString() << QStringLiteral("https://x.example/");
        QTest::newRow("leading blanks") << QByteArray("   okНовость;L") << QStringLiteral("Новость") << QStringLiteral("L");
        QTest::newRow("leading tab") << QByteArray("\tokНовость;L") << News::failureText() << QStringLiteral("@");
        QTest::newRow("leading line break") << QByteArray("\r\nokНовость;L") << News::failureText() << QStringLiteral("@");
        QTest::newRow("uppercase OK") << QByteArray("OKНовость;L") << News::failureText() << QStringLiteral("@");
        QTest::newRow("mixed case Ok") << QByteArray("Okx;L") << News::failureText() << QStringLiteral("@");
        QTest::newRow("line break kept in the link") << QByteArray("okx;http://a/\n") << QStringLiteral("x")
                                                     << QStringLiteral("http://a/\n");
        QTest::newRow("blanks after ok") << QByteArray("ok   x;L") << QStringLiteral("   x") << QStringLiteral("L");
        QTest::newRow("trailing blanks go") << QByteArray("okx;L   ") << QStringLiteral("x") << QStringLiteral("L");
        QTest::newRow("no separator") << QByteArray("okТолько текст") << QStringLiteral("Только текст") << QStringLiteral("@");
        QTest::newRow("one character") << QByteArray("o") << News::failureText() << QStringLiteral("@");
        QTest::newRow("just ok") << QByteArray("ok") << QString() << QStringLiteral("@");
        QTest::newRow("empty body") << QByteArray() << News::failureText() << QStringLiteral("@");
        QTest::newRow("markup shown as characters") << QByteArray("ok<b>жирный</b><img src=x>;L")
                                                    << QStringLiteral("<b>жирный</b><img src=x>") << QStringLiteral("L");
        QTest::newRow("markup first") << QByteArray("<b>ok</b>;L") << News::failureText() << QStringLiteral("@");
        const QByteArray big(100 * 1024, 'a');
        QTest::newRow("100 KB") << ("ok" + big + ";L") << QString::fromLatin1(big) << QStringLiteral("L");
    }

    void bodiesFromTheSite()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, label);
        QFETCH(QString, link);
        HttpTestServer site;
        QVERIFY(site.isListening());
        site.setReply("/news.txt", {body});
        if (link == u"@")
            link = site.base();

        // The parser alone and the whole fetch through the engine must agree.
        const News parsed = News::parse(QString::fromUtf8(body), site.base());
        QCOMPARE(parsed.text, label);
        QCOMPARE(parsed.link, link);

        StartedWindow started(site.base());
        MainWindow &w = started.w;
        QSignalSpy &done = started.done;
        QTRY_VERIFY_WITH_TIMEOUT(!done.isEmpty(), 25000);
        QCOMPARE(newsLabel(w)->text(), label);
        QCOMPARE(newsLabel(w)->textFormat(), Qt::PlainText);
        QCOMPARE(w.news()->newsLink(), link);
        QCOMPARE(site.requests("/news.txt"), 1);
    }

    // What a hostile or broken site can send, and what the participant then sees.
    void hostileBodies_data()
    {
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("link");
        const QByteArray text = "text/plain; charset=utf-8";
        const QByteArray html = "text/html; charset=utf-8";
        QTest::newRow("script in html is not run") << html
            << QByteArray("<html><body><script>document.body.textContent='okhacked;file:///'</script>"
                          "ok<b>x</b>;http://a/</body></html>")
            << QStringLiteral("x") << QStringLiteral("http://a/");
        QTest::newRow("script as text") << text << QByteArray("ok<script>alert(1)</script>;L")
                                        << QStringLiteral("<script>alert(1)</script>") << QStringLiteral("L");
        const QByteArray mega(1024 * 1024, 'z');
        QTest::newRow("1 MB") << text << ("ok" + mega + ";L") << QString::fromLatin1(mega) << QStringLiteral("L");
        QTest::newRow("invalid utf-8") << text << QByteArray("ok\xff\xfe\xc3;L")
                                       << QStringLiteral("\uFFFD\uFFFD\uFFFD") << QStringLiteral("L");
        QTest::newRow("windows-1251") << QByteArray("text/plain; charset=windows-1251")
                                      << QByteArray("ok\xcd\xee\xe2\xee\xf1\xf2\xfc;L")
                                      << QStringLiteral("Новость") << QStringLiteral("L");
        // The engine takes a text with NUL bytes for a binary file and shows no text of it.
        QTest::newRow("NUL bytes") << text << QByteArray("ok\0a\0;L\0", 9) << News::failureText() << QStringLiteral("@");
        QTest::newRow("error status with ok body") << QByteArray("404") << QByteArray("okx;L") << QStringLiteral("x") << QStringLiteral("L");
    }
    void hostileBodies()
    {
        QFETCH(QByteArray, type);
        QFETCH(QByteArray, body);
        QFETCH(QString, label);
        QFETCH(QString, link);
        HttpTestServer site;
        HttpTestServer::Reply reply{body, type};
        if (type == "404")
            reply = {body, "text/plain; charset=utf-8", 404};
        site.setReply("/news.txt", reply);
        if (link == u"@")
            link = site.base();
        StartedWindow started(site.base());
        MainWindow &w = started.w;
        QSignalSpy &done = started.done;
        QTRY_VERIFY_WITH_TIMEOUT(!done.isEmpty(), 25000);
        QCOMPARE(newsLabel(w)->text(), label);
        QCOMPARE(w.news()->newsLink(), link);
        QCOMPARE(QDir(started.dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Level1.htm")});
    }

    void loadingThenShownAndTheLinkOnClick()
    {
        RecordingShell shell;
        HttpTestServer site;
        site.setReply("/news.txt", {QByteArray("okСайт обновлён;https://zarnet.example/news?id=7")});
        StartedWindow started(site.base());
        MainWindow &w = started.w;
        QSignalSpy &done = started.done;
        QCOMPARE(newsLabel(w)->text(), QString());
        QCOMPARE(newsLabel(w)->toolTip(), QStringLiteral("Перейти"));

        QTest::mouseClick(newsLabel(w), Qt::LeftButton); // before the fetch: an empty link, nothing opened
        QCOMPARE(shell.opened, QStringList());

        QTRY_VERIFY_WITH_TIMEOUT(!done.isEmpty(), 25000);
        QCOMPARE(newsLabel(w)->text(), QStringLiteral("Сайт обновлён"));
        QTest::mouseClick(newsLabel(w), Qt::LeftButton);
        QCOMPARE(shell.opened, QStringList{QStringLiteral("https://zarnet.example/news?id=7")});
    }

    void linksTheShellMustNotOpen_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("file") << QByteArray("okx;file:///etc/passwd");
        QTest::newRow("javascript") << QByteArray("okx;javascript:alert(1)");
        QTest::newRow("bare path") << QByteArray("okx;/usr/bin/xterm");
    }
    void linksTheShellMustNotOpen()
    {
        QFETCH(QByteArray, body);
        RecordingShell shell;
        HttpTestServer site;
        site.setReply("/news.txt", {body});
        StartedWindow started(site.base());
        MainWindow &w = started.w;
        QSignalSpy &done = started.done;
        QTRY_VERIFY_WITH_TIMEOUT(!done.isEmpty(), 25000);
        QTest::mouseClick(newsLabel(w), Qt::LeftButton);
        QCOMPARE(shell.opened, QStringList());
    }

    void failedSiteLinksTheRoot()
    {
        RecordingShell shell;
        const QString base = QStringLiteral("http://127.0.0.1:%1").arg(closedPort());
        StartedWindow started(base);
        MainWindow &w = started.w;
        QSignalSpy &done = started.done;
        QTRY_VERIFY_WITH_TIMEOUT(!done.isEmpty(), 25000);
        QCOMPARE(newsLabel(w)->text(), News::failureText());
        QTest::mouseClick(newsLabel(w), Qt::LeftButton);
        QCOMPARE(shell.opened, QStringList{base});
    }

    void silentSiteFailsAtTheLimitAndTheWindowStaysUsable()
    {
        HttpTestServer site;
        site.setReply("/news.txt", {QByteArray(), {}, 200, true});
        StartedWindow started(site.base(), 3500ms);
        MainWindow &w = started.w;
        QSignalSpy &done = started.done;

        // During the wait (this runs nested in it): a tab click runs to its end.
        struct Seen {
            bool clicked = false;
            int selected = -1;
            bool pageWritten = false;
            QString label;
            bool stillWaiting = false;
        } seen;
        QElapsedTimer waited;
        QTimer probe;
        connect(&probe, &QTimer::timeout, &w, [&] {
            if (seen.clicked || !w.news()->isWaiting())
                return;
            waited.start();
            seen.clicked = true;
            QTest::mouseClick(w.findChild<ClickableLabel *>(QStringLiteral("Level_3")), Qt::LeftButton);
            seen.selected = w.Selected_Level();
            seen.pageWritten = QFileInfo::exists(started.dir.filePath(QStringLiteral("Level3.htm")));
            seen.label = newsLabel(w)->text();
            seen.stillWaiting = w.news()->isWaiting();
        });
        probe.start(50);
        QTRY_VERIFY_WITH_TIMEOUT(!done.isEmpty(), 15000);
        QVERIFY(seen.clicked);
        QCOMPARE(seen.selected, 3);
        QVERIFY(seen.pageWritten);
        QCOMPARE(seen.label, QStringLiteral("Загрузка..."));
        QVERIFY(seen.stillWaiting);
        QVERIFY(waited.elapsed() >= 2000); // the ticks during the wait did not end it
        QCOMPARE(newsLabel(w)->text(), News::failureText());
        QCOMPARE(w.news()->newsLink(), site.base());
        // Ticks came during the wait; they started no second request, and the timer is off now.
        QCOMPARE(site.requests("/news.txt"), 1);
        QVERIFY(!w.findChild<QTimer *>(QStringLiteral("Timer_Update")) ||
                !w.findChild<QTimer *>(QStringLiteral("Timer_Update"))->isActive());
        QTest::qWait(1500);
        QCOMPARE(site.requests("/news.txt"), 1);
    }

    void pointerUnderlinesTheNewsLine()
    {
        QTemporaryDir dir;
        MainWindow w(siteSettings(QStringLiteral("http://127.0.0.1:9")), dir.path(), 1s);
        w.load();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        ClickableLabel *label = newsLabel(w);
        QVERIFY(!label->font().underline());
        QTest::mouseMove(label, label->rect().center());
        QTRY_VERIFY(label->font().underline());
        QVERIFY(label->font().bold());
        // Onto another control: the underline stays.
        QWidget *button = w.findChild<QWidget *>(QStringLiteral("Command3"));
        QTest::mouseMove(button, button->rect().center());
        QTest::qWait(50);
        QVERIFY(label->font().underline());
        // The bare surface of the window takes it off.
        QTest::mouseMove(&w, QPoint(5, 60));
        QTRY_VERIFY(!label->font().underline());
    }

    void closingDuringTheWaitEndsTheProgram()
    {
        HttpTestServer site;
        site.setReply("/news.txt", {QByteArray(), {}, 200, true});
        QTemporaryDir dir;
        auto w = std::make_unique<MainWindow>(siteSettings(site.base()), dir.path(), 60s);
        w->load();
        w->show();
        bool closedWhileWaiting = false;
        QTimer closer;
        connect(&closer, &QTimer::timeout, w.get(), [&] {
            if (w->news()->isWaiting()) {
                closedWhileWaiting = true;
                closer.stop();
                w->close();
            }
        });
        closer.start(100);
        QElapsedTimer t;
        t.start();
        QGuiApplication::setQuitOnLastWindowClosed(true);
        const int rc = QCoreApplication::exec(); // the program's own loop; closing the window ends it
        QVERIFY(closedWhileWaiting);
        QCOMPARE(rc, 0);
        QVERIFY(t.elapsed() < 20000);
        QVERIFY(!w->isVisible());
        QCOMPARE(newsLabel(*w)->text(), QStringLiteral("Загрузка..."));
        w.reset();
    }
};

VESKO_WEB_TEST_MAIN(TestNewsTicker)
#include "test_news_ticker.moc"
