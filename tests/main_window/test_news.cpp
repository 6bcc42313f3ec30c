#include "main_window/news.h"

#include <QTest>

namespace {
const QString kSite = QStringLiteral("https://zarnet.example");
}

class TestNews : public QObject {
    Q_OBJECT
private slots:
    // The body text of news.txt as the browser shows it, and what the news line then shows and links.
    void bodyText_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("link"); // "@" stands for the site root
        const QString failed = QStringLiteral("Ошибка!!! Сервер не найден!!!");
        QTest::newRow("further pieces") << QStringLiteral("okНовый уровень открыт;http://zarnet.example/n;ещё;и ещё")
                                        << QStringLiteral("Новый уровень открыт")
                                        << QStringLiteral("http://zarnet.example/n");
        QTest::newRow("empty news text") << QStringLiteral("ok;https://x.example/") << QString()
                                         << QStringLiteral("https://x.example/");
        QTest::newRow("leading blanks") << QStringLiteral("   okНовость;L") << QStringLiteral("Новость")
                                        << QStringLiteral("L");
        QTest::newRow("leading tab") << QStringLiteral("\tokНовость;L") << failed << QStringLiteral("@");
        QTest::newRow("leading line break") << QStringLiteral("\r\nokНовость;L") << failed << QStringLiteral("@");
        QTest::newRow("uppercase OK") << QStringLiteral("OKНовость;L") << failed << QStringLiteral("@");
        QTest::newRow("mixed case Ok") << QStringLiteral("Okx;L") << failed << QStringLiteral("@");
        QTest::newRow("line break kept in the link")
            << QStringLiteral("okx;http://a/\n") << QStringLiteral("x") << QStringLiteral("http://a/\n");
        QTest::newRow("blanks after ok") << QStringLiteral("ok   x;L") << QStringLiteral("   x") << QStringLiteral("L");
        QTest::newRow("trailing blanks go") << QStringLiteral("okx;L   ") << QStringLiteral("x") << QStringLiteral("L");
        QTest::newRow("blanks inside the link stay")
            << QStringLiteral("okx; L ;y") << QStringLiteral("x") << QStringLiteral(" L ");
        QTest::newRow("no separator") << QStringLiteral("okТолько текст") << QStringLiteral("Только текст")
                                      << QStringLiteral("@");
        QTest::newRow("one character") << QStringLiteral("o") << failed << QStringLiteral("@");
        QTest::newRow("just ok") << QStringLiteral("ok") << QString() << QStringLiteral("@");
        QTest::newRow("empty body") << QString() << failed << QStringLiteral("@");
        QTest::newRow("markup shown as characters")
            << QStringLiteral("ok<b>жирный</b><img src=x>;L") << QStringLiteral("<b>жирный</b><img src=x>")
            << QStringLiteral("L");
        QTest::newRow("script as characters") << QStringLiteral("ok<script>alert(1)</script>;L")
                                              << QStringLiteral("<script>alert(1)</script>") << QStringLiteral("L");
        QTest::newRow("markup first") << QStringLiteral("<b>ok</b>;L") << failed << QStringLiteral("@");
        QTest::newRow("replacement characters")
            << QStringLiteral("ok\uFFFD\uFFFD;L") << QStringLiteral("\uFFFD\uFFFD") << QStringLiteral("L");
        const QString big(64 * 1024, u'a');
        QTest::newRow("64 KB of news") << (QStringLiteral("ok") + big + QStringLiteral(";L")) << big
                                       << QStringLiteral("L");
    }
    void bodyText()
    {
        QFETCH(QString, body);
        QFETCH(QString, label);
        QFETCH(QString, link);
        const News news = News::parse(body, kSite);
        QCOMPARE(news.text, label);
        QCOMPARE(news.link, link == u"@" ? kSite : link);
        QCOMPARE(news.ok, label != QStringLiteral("Ошибка!!! Сервер не найден!!!"));
    }
};

QTEST_GUILESS_MAIN(TestNews)
#include "test_news.moc"
