#include "codec/ansi_code_page.h"
#include "codec/codec.h"

#include <QRegularExpression>
#include <QTest>

class TestCodec : public QObject {
    Q_OBJECT
private slots:
    void swapByteIsAPermutationBothWays()
    {
        QSet<int> seen;
        for (int x = 0; x < 256; ++x) {
            const qint16 f = Swap_Byte(x, 0);
            QVERIFY(f >= 0 && f <= 255);
            seen.insert(f);
            QCOMPARE(Swap_Byte(f, 1), qint16(x));
            QCOMPARE(Swap_Byte(Swap_Byte(x, 1), 0), qint16(x));
        }
        QCOMPARE(seen.size(), 256);
    }

    // The substitution is a contract: the project site reads the s= parameter with its own copy and the
    // stored level pages were made with it. Every code page byte in order, as the site expects to read it.
    void substitutionIsTheOneTheSiteReads()
    {
        QByteArray all;
        for (int b = 0; b < 256; ++b)
            all.append(char(b));
        const QString expected = QStringLiteral("A38E07FA8DC46227FC01BE34E0BDDF134C9285724B6AD1AC9EF54265190BF0EB"
                                                "FDE9176EB3DE90CC7A89513CEFBA3B2CB239F86FB74D4EE14A5B6D5CF4B51E6B"
                                                "6429331CA9D90C96C541683611007EA89166D6F28646185EB12AA20697ECBFE4"
                                                "E6AA3847CA50557B61D88F53B416D7CDE29463AF8831C77915DC67E8A4129981"
                                                "6084BB082DFE70DAF3B940593003AB352B20730580EDEAC20ED08B936C22782E"
                                                "25C3F7828CF6FFCF9B321B7714F1A17F2F529F8AD5BCE537744954CBE3DD1F58"
                                                "435FCE95103AB8A7E79D4502C6AD1A4FAED32187A00A9C3FD2DB487C280D830F"
                                                "5DFB262304B698A69A0956A5C1713DC92476EED4C0B07DF93E5A5769C81D4475");
        QCOMPARE(Hex_Code(Ansi::decode(all)), expected);
    }

    // A short page in its stored form, byte for byte, both ways.
    void storedFormOfAShortPage()
    {
        const QString page = QStringLiteral("<p>Начало: 0.01 WMZ</p>");
        const QByteArray stored(
            "\xf4\xe2\x1e\xad\x5d\xf9\x5d\xa5\x3d\x6d\xfd\xb2\x3b\xb2\x39\xfd\x5e\x00\xa2\xf4\x2c\xe2\x1e", 23);
        QCOMPARE(Ansi::encode(Text_Code(page)), stored);
        QCOMPARE(decodeStored(stored), page);
    }

    void swapByteOutsideTheTable_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("direction");
        QTest::newRow("inverse of 256") << 256 << 1;
        QTest::newRow("inverse of -1") << -1 << 1;
        QTest::newRow("direction 2, in range") << 7 << 2;
        QTest::newRow("direction 2, out of range") << 300 << 2;
        QTest::newRow("direction -1") << 7 << -1;
        QTest::newRow("forward of 256") << 256 << 0;
        QTest::newRow("forward of -32768") << -32768 << 0;
    }
    void swapByteOutsideTheTable()
    {
        QFETCH(int, value);
        QFETCH(int, direction);
        QCOMPARE(Swap_Byte(qint16(value), qint16(direction)), qint16(0));
    }

    void hexCodeShape_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("latin") << QStringLiteral("Z000000000000:ABC");
        QTest::newRow("cyrillic") << QStringLiteral("По поводу Zarnet");
        QTest::newRow("every byte") << Ansi::decode([] {
            QByteArray all;
            for (int b = 0; b < 256; ++b)
                all.append(char(b));
            return all;
        }());
    }
    void hexCodeShape()
    {
        QFETCH(QString, text);
        const QString hex = Hex_Code(text);
        QCOMPARE(hex.size(), 2 * text.size());
        QVERIFY(QRegularExpression(QStringLiteral("^([0-9A-F]{2})*$")).match(hex).hasMatch());
        // Each pair is the forward-mapped code, padded to two digits.
        for (qsizetype i = 0; i < text.size(); ++i) {
            const int code = Ansi::fromUnicode(text.at(i).unicode());
            QCOMPARE(hex.mid(2 * i, 2),
                     QStringLiteral("%1").arg(Swap_Byte(code, 0), 2, 16, QLatin1Char('0')).toUpper());
        }
    }

    void hexCodePadsSmallValues()
    {
        // Find the codes that map below 16 and check their leading zero.
        int found = 0;
        for (int c = 0; c < 256; ++c) {
            if (Swap_Byte(c, 0) < 16) {
                const QString hex = Hex_Code(QString(QChar(Ansi::toUnicode(uchar(c)))));
                QCOMPARE(hex.at(0), QLatin1Char('0'));
                QCOMPARE(hex.mid(1).toInt(nullptr, 16), int(Swap_Byte(c, 0)));
                ++found;
            }
        }
        QCOMPARE(found, 16);
    }

    void textCodeKeepsLengthAndInverts()
    {
        const QString page = QStringLiteral("<h1>Начало</h1>\r\n№ 1 — «Уровень»");
        const QString coded = Text_Code(page);
        QCOMPARE(coded.size(), page.size());
        QCOMPARE(Text_Code(QString()), QString());
        QCOMPARE(decodeStored(Ansi::encode(coded)), page);
    }

    void charactersTheCodePageLacks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sameAs");
        QTest::newRow("CJK") << QStringLiteral("中") << QStringLiteral("?");
        QTest::newRow("latin e acute") << QStringLiteral("é") << QStringLiteral("?");
        // A surrogate pair is two units, each lacking in the code page.
        QTest::newRow("surrogate pair") << QStringLiteral("😀") << QStringLiteral("??");
    }
    void charactersTheCodePageLacks()
    {
        QFETCH(QString, text);
        QFETCH(QString, sameAs);
        QCOMPARE(Hex_Code(text), Hex_Code(sameAs));
        QCOMPARE(Text_Code(text), Text_Code(sameAs));
        QCOMPARE(Text_Code(text).size(), text.size());
    }
};

QTEST_GUILESS_MAIN(TestCodec)
#include "test_codec.moc"
