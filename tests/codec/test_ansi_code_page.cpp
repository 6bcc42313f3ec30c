#include "codec/ansi_code_page.h"

#include <QSet>
#include <QStringDecoder>
#include <QTest>

class TestAnsiCodePage : public QObject {
    Q_OBJECT
private slots:
    void codePageRoundTripsEveryByte()
    {
        QByteArray all;
        for (int b = 0; b < 256; ++b)
            all.append(char(b));
        const QString text = Ansi::decode(all);
        QCOMPARE(text.size(), 256);
        QCOMPARE(Ansi::encode(text), all);
        QCOMPARE(QSet<QChar>(text.begin(), text.end()).size(), 256);
    }

    // The table against the system's own Windows-1251 (ICU); 0x98, which the code page leaves unassigned,
    // is the one byte where the program keeps a character of its own.
    void codePageIsWindows1251()
    {
        QStringDecoder icu("windows-1251");
        QVERIFY(icu.isValid());
        for (int b = 0; b < 256; ++b) {
            const char byte = char(b);
            const QString expected = b == 0x98 ? QString(QChar(0x98)) : icu(QByteArrayView(&byte, 1));
            QCOMPARE(Ansi::decode(QByteArrayView(&byte, 1)), expected);
        }
    }

    void codePageKnownCharacters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("ascii") << QStringLiteral("ok;http://x") << QByteArray("ok;http://x");
        QTest::newRow("cyrillic") << QStringLiteral("АЯаяЁё") << QByteArray("\xC0\xDF\xE0\xFF\xA8\xB8");
        QTest::newRow("signs") << QStringLiteral("№—«»") << QByteArray("\xB9\x97\xAB\xBB");
        QTest::newRow("lacking") << QStringLiteral("é中") << QByteArray("??");
        QTest::newRow("surrogate pair") << QStringLiteral("😀") << QByteArray("??");
    }
    void codePageKnownCharacters()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(Ansi::encode(text), bytes);
    }
};

QTEST_GUILESS_MAIN(TestAnsiCodePage)
#include "test_ansi_code_page.moc"
