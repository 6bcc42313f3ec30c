#include "controls.h"
#include "files.h"
#include "http_test_server.h"
#include "main_window/main_window.h"
#include "main_window/news.h"
#include "main_window/news_fetch.h"
#include "process_memory.h"
#include "profiles.h"
#include "recorders.h"
#include "web_test_main.h"
#include "widgets/clickable_label.h"

#include <QChildEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>

#include <array>

using namespace std::chrono_literals;

namespace {

// How much a process may grow while a body of 100 MB goes by. AddressSanitizer keeps freed memory in its
// quarantine for a while, so the same reads hold more there; a body read into memory would still be far over.
#if defined(__SANITIZE_ADDRESS__) || (defined(__has_feature) && __has_feature(address_sanitizer))
constexpr qint64 kGrowthKiB = 40 * 1024;
#else
constexpr qint64 kGrowthKiB = 16 * 1024;
#endif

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

// Counts the hidden pages a fetch makes: children of the fetch that are web pages named WebBrowser_update.
class PageWatch : public QObject {
public:
    explicit PageWatch(QObject *fetch) { fetch->installEventFilter(this); }
    int pages = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::ChildAdded) {
            // The child is still being made now: look at it once it is.
            QPointer<QObject> child = static_cast<QChildEvent *>(event)->child();
            QTimer::singleShot(0, this, [this, child] {
                const auto *page = qobject_cast<QWebEnginePage *>(child.data());
                if (page && page->objectName() == u"WebBrowser_update")
                    ++pages;
            });
        }
        return false;
    }
};

quint32 crc32(QByteArrayView data)
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    quint32 c = 0xFFFFFFFFu;
    for (char b : data)
        c = table[(c ^ static_cast<unsigned char>(b)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

QByteArray littleEndian(quint32 n)
{
    QByteArray bytes;
    for (int i = 0; i < 4; ++i)
        bytes += char((n >> (8 * i)) & 0xFF);
    return bytes;
}

// The body as a server sends it with Content-Encoding deflate (a zlib stream) or gzip; "broken": a gzip
// header and then no deflate stream.
QByteArray compressed(const QByteArray &body, const QByteArray &encoding)
{
    const QByteArray header("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff", 10);
    if (encoding == "broken")
        return header + QByteArray(200 * 1024, '\xff');
    const QByteArray zlib = qCompress(body, 1).mid(4); // without Qt's own length prefix
    if (encoding == "deflate")
        return zlib;
    const QByteArray raw = zlib.mid(2, zlib.size() - 6); // without the zlib header and checksum
    return header + raw + littleEndian(crc32(body)) + littleEndian(quint32(body.size()));
}

} // namespace

class TestNewsFetch : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { HttpTestServer::trustCertificate(); }

    // Bodies as the site sends them: what the news line would show.
    void bodies_data()
    {
        QTest::addColumn<QByteArray>("type"); // "404": an error status
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<qint64>("endless"); // bytes of 'a' streamed after the body
        QTest::addColumn<bool>("withLength");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("link"); // "@" stands for the site root
        const QByteArray text = "text/plain; charset=utf-8";
        const QByteArray html = "text/html; charset=utf-8";
        const QString failed = QStringLiteral("Ошибка!!! Сервер не найден!!!");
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
    void bodies()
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

    // A body of 100 MB: no process of the program grows by more than kGrowthKiB for it, and the fetch stops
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
        QCOMPARE(news->text, QStringLiteral("Ошибка!!! Сервер не найден!!!"));
        for (auto it = most.cbegin(); it != most.cend(); ++it)
            QVERIFY2(it.value() - before.value(it.key()) <= kGrowthKiB,
                     qPrintable(QStringLiteral("process %1 grew by %2 KiB")
                                    .arg(it.key())
                                    .arg(it.value() - before.value(it.key()))));
        QVERIFY2(site.sent("/news.txt") < (qint64(8) << 20), qPrintable(QString::number(site.sent("/news.txt"))));
    }

    // Redirects on the site's own scheme are followed, five of them; a sixth, or one to another scheme, fails.
    void redirects_data()
    {
        QTest::addColumn<int>("hops");
        QTest::addColumn<QByteArray>("location"); // where the last one leads
        QTest::addColumn<bool>("followed");
        QTest::newRow("same site") << 1 << QByteArray("/moved.txt") << true;
        QTest::newRow("five") << 5 << QByteArray("/moved.txt") << true;
        QTest::newRow("six") << 6 << QByteArray("/moved.txt") << false;
        // "@file" stands for a file that holds news of its own.
        QTest::newRow("file") << 1 << QByteArray("@file") << false;
        QTest::newRow("ftp") << 1 << QByteArray("ftp://127.0.0.1/news.txt") << false;
        QTest::newRow("file after four") << 5 << QByteArray("@file") << false;
    }
    void redirects()
    {
        QFETCH(int, hops);
        QFETCH(QByteArray, location);
        QFETCH(bool, followed);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("news.txt"));
        QVERIFY(writeFile(file, "okС диска;L"));
        location.replace("@file", QUrl::fromLocalFile(file).toEncoded());
        HttpTestServer site;
        for (int hop = 0; hop < hops; ++hop) {
            HttpTestServer::Reply moved{QByteArray(), "text/plain; charset=utf-8", 302};
            moved.location = hop + 1 < hops ? "/hop" + QByteArray::number(hop + 1) : location;
            site.setReply(hop == 0 ? QByteArray("/news.txt") : "/hop" + QByteArray::number(hop), moved);
        }
        site.setReply("/moved.txt", {QByteArray("okПереехали;L")});
        NewsFetch ticker(site.base(), 20s);
        const std::optional<News> news = ticker.fetch();
        QVERIFY(news);
        QCOMPARE(news->text, followed ? QStringLiteral("Переехали") : QStringLiteral("Ошибка!!! Сервер не найден!!!"));
        QCOMPARE(news->link, followed ? QStringLiteral("L") : site.base());
        QCOMPARE(site.requests("/moved.txt"), followed ? 1 : 0);
    }

    // From http up to https a redirect is followed; from https never down to http or to another scheme.
    void secureRedirects_data()
    {
        QTest::addColumn<QByteArray>("from"); // the scheme of the site
        // "@http" and "@https" stand for the two servers, "@file" for a file that holds the news they hold.
        QTest::addColumn<QByteArray>("location");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<int>("plainAsked"); // requests the http server saw
        QTest::addColumn<int>("secureAsked");
        QTest::newRow("https itself") << QByteArray("https") << QByteArray() << true << 0 << 1;
        QTest::newRow("http to https") << QByteArray("http") << QByteArray("@https/end.txt") << true << 1 << 1;
        QTest::newRow("https to https") << QByteArray("https") << QByteArray("@https/end.txt") << true << 0 << 2;
        QTest::newRow("https to http") << QByteArray("https") << QByteArray("@http/end.txt") << false << 0 << 1;
        QTest::newRow("https to file") << QByteArray("https") << QByteArray("@file") << false << 0 << 1;
        QTest::newRow("https to ftp") << QByteArray("https") << QByteArray("ftp://127.0.0.1/end.txt") << false << 0
                                      << 1;
    }
    void secureRedirects()
    {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, location);
        QFETCH(bool, shown);
        QFETCH(int, plainAsked);
        QFETCH(int, secureAsked);
        HttpTestServer plain;
        HttpTestServer secure(HttpTestServer::Scheme::Https);
        QVERIFY(secure.isListening());
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("end.txt"));
        QVERIFY(writeFile(file, "okЗащищено;L"));
        location.replace("@file", QUrl::fromLocalFile(file).toEncoded());
        location.replace("@https", secure.base().toLatin1()).replace("@http", plain.base().toLatin1());
        HttpTestServer &site = from == "https" ? secure : plain;
        if (location.isEmpty()) {
            site.setReply("/news.txt", {QByteArray("okЗащищено;L")});
        } else {
            HttpTestServer::Reply moved{QByteArray(), "text/plain; charset=utf-8", 301};
            moved.location = location;
            site.setReply("/news.txt", moved);
        }
        plain.setReply("/end.txt", {QByteArray("okПо http;L")});
        secure.setReply("/end.txt", {QByteArray("okЗащищено;L")});

        NewsFetch ticker(site.base(), 20s);
        const std::optional<News> news = ticker.fetch();
        QVERIFY(news);
        QCOMPARE(news->text, shown ? QStringLiteral("Защищено") : QStringLiteral("Ошибка!!! Сервер не найден!!!"));
        QCOMPARE(news->link, shown ? QStringLiteral("L") : site.base());
        QCOMPARE(plain.requests(), plainAsked);
        QCOMPARE(secure.requests(), secureAsked);
    }

    // A compressed body is counted as it is inflated: 64 KB of news are read, anything longer fails at once.
    void compressedBodies_data()
    {
        QTest::addColumn<QByteArray>("encoding");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("more"); // MB of 'a' after the body
        QTest::addColumn<QString>("label");
        const QByteArray full(NewsFetch::BodyLimit - 4, 'a');
        const QString failed = QStringLiteral("Ошибка!!! Сервер не найден!!!");
        QTest::newRow("gzip") << QByteArray("gzip") << QByteArray("okСжато;L") << 0 << QStringLiteral("Сжато");
        QTest::newRow("deflate") << QByteArray("deflate") << QByteArray("okСжато;L") << 0 << QStringLiteral("Сжато");
        QTest::newRow("gzip 64 KB") << QByteArray("gzip") << ("ok" + full + ";L") << 0 << QString::fromLatin1(full);
        QTest::newRow("gzip 64 KB + 1") << QByteArray("gzip") << ("ok" + full + ";LL") << 0 << failed;
        // 40 MB that travel as 180 KB, more than the network takes in before it is read.
        QTest::newRow("gzip bomb") << QByteArray("gzip") << QByteArray("okx;L") << 40 << failed;
        QTest::newRow("deflate bomb") << QByteArray("deflate") << QByteArray("okx;L") << 40 << failed;
        QTest::newRow("broken gzip") << QByteArray("broken") << QByteArray("okx;L") << 0 << failed;
    }
    void compressedBodies()
    {
        QFETCH(QByteArray, encoding);
        QFETCH(QByteArray, body);
        QFETCH(int, more);
        QFETCH(QString, label);
        HttpTestServer site;
        HttpTestServer::Reply reply{compressed(body + QByteArray(qsizetype(more) << 20, 'a'), encoding)};
        reply.contentEncoding = encoding == "broken" ? QByteArray("gzip") : encoding;
        site.setReply("/news.txt", reply);
        NewsFetch ticker(site.base(), 20s);
        QElapsedTimer took;
        took.start();
        const std::optional<News> news = ticker.fetch();
        QVERIFY(news);
        QCOMPARE(news->text, label);
        QVERIFY2(took.elapsed() < 5000, qPrintable(QString::number(took.elapsed())));
    }

    // Plain text is read by the program itself, as the browser would show it; no hidden page is made for it.
    void plainTextWithoutAPage_data()
    {
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("link");
        const QString failed = QStringLiteral("Ошибка!!! Сервер не найден!!!");
        QTest::newRow("utf-8") << QByteArray("text/plain; charset=utf-8") << QByteArray("okНовость;L")
                               << QStringLiteral("Новость") << QStringLiteral("L");
        QTest::newRow("windows-1251") << QByteArray("text/plain; charset=windows-1251")
                                      << QByteArray("ok\xcd\xee\xe2\xee\xf1\xf2\xfc;L") << QStringLiteral("Новость")
                                      << QStringLiteral("L");
        QTest::newRow("quoted charset") << QByteArray("text/plain; charset=\"koi8-r\"")
                                        << QByteArray("ok\xee\xcf\xd7\xcf\xd3\xd4\xd8;L") << QStringLiteral("Новость")
                                        << QStringLiteral("L");
        // Without a charset the browser never takes the bytes for UTF-8, so that sites name it.
        QTest::newRow("utf-8 without a charset") << QByteArray("text/plain") << QByteArray("okНовость;L")
                                                 << QStringLiteral("Ð\u009dÐ¾Ð²Ð¾Ñ\u0081Ñ‚ÑŒ") << QStringLiteral("L");
        QTest::newRow("windows-1251 without a charset")
            << QByteArray("text/plain") << QByteArray("ok\xcd\xee\xe2\xfb\xe9 \xf3\xf0\xee\xe2\xe5\xed\xfc;L")
            << QStringLiteral("Новый уровень") << QStringLiteral("L");
        QTest::newRow("koi8-r without a type")
            << QByteArray() << QByteArray("ok\xee\xcf\xd7\xd9\xca \xd5\xd2\xcf\xd7\xc5\xce\xd8;L")
            << QStringLiteral("Новый уровень") << QStringLiteral("L");
        QTest::newRow("invalid utf-8 without a charset")
            << QByteArray("text/plain") << QByteArray("okНовость\xff;L") << QStringLiteral("Ð\u009dÐ¾Ð²Ð¾Ñ\u0081Ñ‚ÑŒÿ")
            << QStringLiteral("L");
        QTest::newRow("byte order mark over the charset")
            << QByteArray("text/plain; charset=windows-1251") << QByteArray("\xff\xfeo\0k\0\x16\x04;\0L\0", 12)
            << QStringLiteral("Ж") << QStringLiteral("L");
        QTest::newRow("line breaks") << QByteArray("text/plain; charset=utf-8") << QByteArray("okx;a\r\nb;")
                                     << QStringLiteral("x") << QStringLiteral("a\nb");
        QTest::newRow("NUL bytes") << QByteArray("text/plain") << QByteArray("ok\0;L", 5) << failed
                                   << QStringLiteral("@");
    }
    void plainTextWithoutAPage()
    {
        QFETCH(QByteArray, type);
        QFETCH(QByteArray, body);
        QFETCH(QString, label);
        QFETCH(QString, link);
        HttpTestServer site;
        site.setReply("/news.txt", {body, type});
        if (link == u"@")
            link = site.base();
        NewsFetch ticker(site.base(), 20s);
        PageWatch watch(&ticker);
        const std::optional<News> news = ticker.fetch();
        QVERIFY(news);
        QCOMPARE(news->text, label);
        QCOMPARE(news->link, link);
        QCoreApplication::processEvents(); // the watch's last look
        QCOMPARE(watch.pages, 0);
    }

    // A page made of an HTML body shows its text and goes nowhere: a refresh, a stylesheet, a frame or an
    // image of it reaches no server.
    void htmlBodyFetchesNothing_data()
    {
        QTest::addColumn<QByteArray>("html"); // "@" stands for the other server
        // Much to lay out: the page's text comes late, while a refresh would already be on its way.
        QByteArray table = "<table>";
        for (int i = 0; i < 1500; ++i)
            table += "<tr><td>a</td><td>b</td></tr>";
        table += "</table>";
        QTest::newRow("refresh") << ("<meta http-equiv=\"refresh\" content=\"0; url=@/refresh\"><p>okНовость;L;</p>" +
                                     table);
        QTest::newRow("refresh in the body")
            << ("<p>okНовость;L;</p><meta http-equiv=\"refresh\" content=\"0;URL='@/refresh'\">" + table);
        // A frame of data: reaches no server, so only the page's refusal keeps its text out of the news.
        QTest::newRow("frame of its own") << QByteArray("<p>okНовость;L</p><iframe src=\"data:text/html;charset=utf-8,"
                                                        "<p>okЧужое;Ч</p>\"></iframe>");
        QTest::newRow("stylesheet, frame and image")
            << QByteArray("<link rel=\"stylesheet\" href=\"@/style.css\"><p>okНовость;L;</p>"
                          "<iframe src=\"@/frame.html\"></iframe><img src=\"@/image.png\">"
                          "<style>@import url(\"@/imported.css\");</style>");
    }
    void htmlBodyFetchesNothing()
    {
        QFETCH(QByteArray, html);
        HttpTestServer other;
        for (const QByteArray path : {"/refresh", "/style.css", "/frame.html", "/image.png", "/imported.css"})
            other.setReply(path, {QByteArray("okЧужое;L"), "text/html; charset=utf-8"});
        HttpTestServer site;
        html.replace("@", other.base().toLatin1());
        site.setReply("/news.txt", {"<html><body>" + html + "</body></html>", "text/html; charset=utf-8"});
        NewsFetch ticker(site.base(), 20s);
        PageWatch watch(&ticker);
        const std::optional<News> news = ticker.fetch();
        QVERIFY(news);
        QCOMPARE(news->text, QStringLiteral("Новость"));
        QCOMPARE(watch.pages, 1);
        QCOMPARE(news->link, QStringLiteral("L"));
        QCOMPARE(other.requests(), 0);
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
        QCOMPARE(newsLabel(w)->text(), QStringLiteral("Ошибка!!! Сервер не найден!!!"));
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
        QCOMPARE(newsLabel(w)->text(), QStringLiteral("Ошибка!!! Сервер не найден!!!"));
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
