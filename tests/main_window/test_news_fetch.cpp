#include "controls.h"
#include "http_test_server.h"
#include "main_window/main_window.h"
#include "main_window/news.h"
#include "main_window/news_fetch.h"
#include "process_memory.h"
#include "profiles.h"
#include "recorders.h"
#include "web_test_main.h"
#include "widgets/clickable_label.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace std::chrono_literals;

namespace {

ClickableLabel *newsLabel(MainWindow &w)
{
    return part<ClickableLabel>(w, u"Label_update");
}

enum class Tick { AfterASecond, AtOnce };

// The main window started against a site in a folder of its own, as the program starts it. Tests that are
// not about the second before the fetch let the timer tick at once.
struct StartedWindow {
    QTemporaryDir dir;
    MainWindow w;
    QSignalSpy done; // the fetch has ended

    explicit StartedWindow(const QString &base, std::chrono::milliseconds limit = 20s, Tick tick = Tick::AtOnce)
        : w(settingsAt(1, base), dir.path(), limit), done(&w, &MainWindow::newsShown)
    {
        w.load();
        w.show();
        if (tick == Tick::AtOnce)
            timer()->start(0);
    }
    QTimer *timer() { return part<QTimer>(w, u"Timer_Update"); }
};

// A port that nobody listens on.
quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace

class TestNewsFetch : public QObject {
    Q_OBJECT
private slots:
    // Bodies as the site sends them, read through the real engine: what the news line would show.
    void throughTheEngine_data()
    {
        QTest::addColumn<QByteArray>("type"); // "404": an error status
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<qint64>("endless"); // bytes of 'a' streamed after the body
        QTest::addColumn<bool>("withLength");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("link"); // "@" stands for the site root
        const QByteArray text = "text/plain; charset=utf-8";
        const QByteArray html = "text/html; charset=utf-8";
        const QString failed = News::failureText();
        QTest::newRow("further pieces") << text
                                        << QByteArray("okНовый уровень открыт;http://zarnet.example/n;ещё;и ещё")
                                        << qint64(0) << true << QStringLiteral("Новый уровень открыт")
                                        << QStringLiteral("http://zarnet.example/n");
        QTest::newRow("markup shown as characters")
            << text << QByteArray("ok<b>жирный</b><img src=x>;L") << qint64(0) << true
            << QStringLiteral("<b>жирный</b><img src=x>") << QStringLiteral("L");
        QTest::newRow("script in html is not run")
            << html
            << QByteArray("<html><body><script>document.body.textContent='okhacked;file:///'</script>"
                          "ok<b>x</b>;http://a/</body></html>")
            << qint64(0) << true << QStringLiteral("x") << QStringLiteral("http://a/");
        QTest::newRow("invalid utf-8") << text << QByteArray("ok\xff\xfe\xc3;L") << qint64(0) << true
                                       << QStringLiteral("\uFFFD\uFFFD\uFFFD") << QStringLiteral("L");
        QTest::newRow("windows-1251") << QByteArray("text/plain; charset=windows-1251")
                                      << QByteArray("ok\xcd\xee\xe2\xee\xf1\xf2\xfc;L") << qint64(0) << true
                                      << QStringLiteral("Новость") << QStringLiteral("L");
        // The engine takes a text with NUL bytes for a binary file and shows no text of it.
        QTest::newRow("NUL bytes") << text << QByteArray("ok\0a\0;L\0", 9) << qint64(0) << true << failed
                                   << QStringLiteral("@");
        QTest::newRow("error status with ok body") << QByteArray("404") << QByteArray("okx;L") << qint64(0) << true
                                                   << QStringLiteral("x") << QStringLiteral("L");
        QTest::newRow("no content type") << QByteArray() << QByteArray("okx;L") << qint64(0) << true
                                         << QStringLiteral("x") << QStringLiteral("L");
        // The body is bounded: 64 KB is read, anything longer is no news line.
        const QByteArray full(NewsFetch::BodyLimit - 4, 'a');
        QTest::newRow("64 KB") << text << ("ok" + full + ";L") << qint64(0) << true << QString::fromLatin1(full)
                               << QStringLiteral("L");
        QTest::newRow("64 KB without a length")
            << text << ("ok" + full + ";L") << qint64(0) << false << QString::fromLatin1(full) << QStringLiteral("L");
        QTest::newRow("64 KB + 1") << text << ("ok" + full + ";L") << qint64(1) << true << failed
                                   << QStringLiteral("@");
        QTest::newRow("1 MB") << text << QByteArray("okx;L") << qint64(1 << 20) << true << failed
                              << QStringLiteral("@");
        QTest::newRow("100 MB") << text << QByteArray("okx;L") << qint64(100 << 20) << true << failed
                                << QStringLiteral("@");
        QTest::newRow("100 MB without a length")
            << text << QByteArray("okx;L") << qint64(100 << 20) << false << failed << QStringLiteral("@");
    }
    void throughTheEngine()
    {
        QFETCH(QByteArray, type);
        QFETCH(QByteArray, body);
        QFETCH(qint64, endless);
        QFETCH(bool, withLength);
        QFETCH(QString, label);
        QFETCH(QString, link);
        HttpTestServer site;
        QVERIFY(site.isListening());
        HttpTestServer::Reply reply{body, type};
        if (type == "404")
            reply = {body, "text/plain; charset=utf-8", 404};
        reply.endless = endless;
        reply.withLength = withLength;
        site.setReply("/news.txt", reply);
        if (link == u"@")
            link = site.base();

        NewsFetch ticker(site.base(), 20s);
        const std::optional<News> news = ticker.fetch();
        QVERIFY(news);
        QCOMPARE(news->text, label);
        QCOMPARE(news->link, link);
        QCOMPARE(site.requests("/news.txt"), 1);
        QVERIFY(!ticker.isWaiting());
    }

    // A body of 100 MB: no process of the program grows by more than 16 MB for it, and the fetch stops
    // taking it long before its end.
    void aHugeBodyCostsNoMemory_data()
    {
        QTest::addColumn<bool>("withLength");
        QTest::newRow("announced") << true;
        QTest::newRow("endless") << false;
    }
    void aHugeBodyCostsNoMemory()
    {
        QFETCH(bool, withLength);
        HttpTestServer site;
        HttpTestServer::Reply reply{QByteArray("okx;L")};
        reply.endless = qint64(100) << 20;
        reply.withLength = withLength;
        site.setReply("/news.txt", reply);

        const QHash<qint64, qint64> before = residentTree();
        QHash<qint64, qint64> most;
        QTimer probe;
        connect(&probe, &QTimer::timeout, this, [&] {
            const QHash<qint64, qint64> now = residentTree();
            for (auto it = now.cbegin(); it != now.cend(); ++it)
                most[it.key()] = std::max(most.value(it.key()), it.value());
        });
        probe.start(5);
        NewsFetch ticker(site.base(), 20s);
        const std::optional<News> news = ticker.fetch();
        probe.stop();
        QVERIFY(news);
        QCOMPARE(news->text, News::failureText());
        for (auto it = most.cbegin(); it != most.cend(); ++it)
            QVERIFY2(it.value() - before.value(it.key()) <= 16 * 1024,
                     qPrintable(QStringLiteral("process %1 grew by %2 KiB")
                                    .arg(it.key())
                                    .arg(it.value() - before.value(it.key()))));
        QVERIFY2(site.sent("/news.txt") < (qint64(8) << 20), qPrintable(QString::number(site.sent("/news.txt"))));
    }

    // A redirect is followed on the same scheme only.
    void redirects_data()
    {
        QTest::addColumn<QByteArray>("location");
        QTest::addColumn<bool>("followed");
        QTest::newRow("same site") << QByteArray("/moved.txt") << true;
        QTest::newRow("another scheme") << QByteArray("file:///etc/hostname") << false;
        QTest::newRow("ftp") << QByteArray("ftp://127.0.0.1/news.txt") << false;
    }
    void redirects()
    {
        QFETCH(QByteArray, location);
        QFETCH(bool, followed);
        HttpTestServer site;
        HttpTestServer::Reply moved{QByteArray(), "text/plain; charset=utf-8", 302};
        moved.location = location;
        site.setReply("/news.txt", moved);
        site.setReply("/moved.txt", {QByteArray("okПереехали;L")});
        NewsFetch ticker(site.base(), 20s);
        const std::optional<News> news = ticker.fetch();
        QVERIFY(news);
        QCOMPARE(news->text, followed ? QStringLiteral("Переехали") : News::failureText());
        QCOMPARE(site.requests("/moved.txt"), followed ? 1 : 0);
    }

    void loadingThenShownAndTheLinkOnClick()
    {
        RecordingShell shell;
        HttpTestServer site;
        site.setReply("/news.txt", {QByteArray("okСайт обновлён;https://zarnet.example/news?id=7")});
        StartedWindow started(site.base(), 20s, Tick::AfterASecond);
        QCOMPARE(started.timer()->interval(), 1000);
        MainWindow &w = started.w;
        QSignalSpy &done = started.done;
        QCOMPARE(newsLabel(w)->text(), QString());
        QCOMPARE(newsLabel(w)->toolTip(), QStringLiteral("Перейти"));

        QTest::mouseClick(newsLabel(w), Qt::LeftButton); // before the fetch: an empty link, nothing opened
        QCOMPARE(shell.opened, QStringList());

        QTRY_VERIFY_WITH_TIMEOUT(!done.isEmpty(), 25000);
        QCOMPARE(newsLabel(w)->text(), QStringLiteral("Сайт обновлён"));
        QCOMPARE(newsLabel(w)->textFormat(), Qt::PlainText);
        QCOMPARE(site.requests("/news.txt"), 1);
        QCOMPARE(QDir(started.dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Level1.htm")});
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
        StartedWindow started(site.base(), 2500ms, Tick::AfterASecond);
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
            QTest::mouseClick(part<ClickableLabel>(w, u"Level_3"), Qt::LeftButton);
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
        QVERIFY(waited.elapsed() >= 1200); // the ticks during the wait did not end it
        QCOMPARE(newsLabel(w)->text(), News::failureText());
        QCOMPARE(w.newsLink(), site.base());
        // Ticks came during the wait; they started no second request, and the timer is off now, so none
        // comes after it.
        QCOMPARE(site.requests("/news.txt"), 1);
        QVERIFY(!started.timer()->isActive());
    }

    void pointerUnderlinesTheNewsLine()
    {
        QTemporaryDir dir;
        MainWindow w(settingsAt(1), dir.path(), 1s);
        w.load();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        ClickableLabel *label = newsLabel(w);
        QVERIFY(!label->font().underline());
        QTest::mouseMove(label, label->rect().center());
        QTRY_VERIFY(label->font().underline());
        QVERIFY(label->font().bold());
        // Onto another control: the underline stays.
        QWidget *button = part<QWidget>(w, u"Command3");
        QTest::mouseMove(button, button->rect().center());
        QTRY_VERIFY(button->underMouse()); // the pointer has left the news line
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
        auto w = std::make_unique<MainWindow>(settingsAt(1, site.base()), dir.path(), 60s);
        w->load();
        w->show();
        part<QTimer>(*w, u"Timer_Update")->start(0);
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

VESKO_WEB_TEST_MAIN(TestNewsFetch)
#include "test_news_fetch.moc"
