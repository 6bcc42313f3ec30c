/*
 * Checks PlainText on bytes alone: no server is started and no browser page is made, so each
 * expected text is written out by hand. Every function ending in _data fills a table, and Qt Test
 * then runs the slot of the same name once for each row. The rows for bodyText go from a charset
 * that is named, over byte order marks, to a guessed charset, then to line breaks and to bodies
 * taken for binary. Rows are independent of each other and share only the sample phrase.
 */
#include "main_window/plain_text.h"

#include <QTest>

namespace {
// Stands for "no text at all": the browser takes the body for a binary file.
const QString kNoText = QStringLiteral("<no text>");
} // namespace

class TestPlainText : public QObject {
    Q_OBJECT
private slots:
    // Bodies of text/plain and the text the browser shows of them.
    void bodyText_data()
    {
        // A row gives its values in the order of these columns and with exactly these types, which
        // is why the rows spell out QByteArray and QStringLiteral.
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text");
        // The same phrase comes back below in KOI8-R, IBM866 and ISO-8859-5, so that the guessing
        // rows differ in their bytes only and share one expected text.
        const QByteArray w1251 = "\xcd\xee\xe2\xfb\xe9 \xf3\xf0\xee\xe2\xe5\xed\xfc \xee\xf2\xea\xf0\xfb\xf2";
        const QString opened = QStringLiteral("Новый уровень открыт");

        // The charset of the type.
        QTest::newRow("utf-8") << QByteArray("text/plain; charset=utf-8") << QByteArray("okНовость;L")
                               << QStringLiteral("okНовость;L");
        // U+1F600 and U+10FFFF, the highest code point there is: each takes four bytes here and a
        // surrogate pair in the QString.
        QTest::newRow("utf-8 outside the basic plane")
            << QByteArray("text/plain; charset=utf-8") << QByteArray("\xf0\x9f\x98\x80\xf4\x8f\xbf\xbfx")
            << QStringLiteral("\U0001F600\U0010FFFFx");
        QTest::newRow("windows-1251") << QByteArray("text/plain; charset=windows-1251") << w1251 << opened;
        QTest::newRow("label in capitals") << QByteArray("Text/Plain; Charset=CP1251") << w1251 << opened;
        QTest::newRow("quoted, after another parameter")
            << QByteArray("text/plain; format=flowed; charset=\"koi8-r\"") << QByteArray("\xee\xcf\xd7\xcf\xd3\xd4\xd8")
            << QStringLiteral("Новость");
        // Were the last charset taken, these bytes would be broken UTF-8 and give replacement
        // characters only.
        QTest::newRow("the first charset counts")
            << QByteArray("text/plain; charset=ibm866; charset=utf-8") << QByteArray("\x8d\xae\xa2\xae\xe1\xe2\xec")
            << QStringLiteral("Новость");
        QTest::newRow("iso-8859-5") << QByteArray("text/plain;charset=iso-8859-5")
                                    << QByteArray("\xbd\xde\xd2\xde\xe1\xe2\xec") << QStringLiteral("Новость");
        // 0x80 tells the two apart: the euro sign in Windows-1252, a control character in real
        // ISO-8859-1. The é is 0xE9 in both.
        QTest::newRow("latin1 is windows-1252")
            << QByteArray("text/plain; charset=latin1") << QByteArray("\x80 caf\xe9") << QStringLiteral("€ café");
        // Windows-1251 assigns no letter to 0x98; the byte comes through as U+0098, not as a
        // replacement character.
        QTest::newRow("windows-1251 0x98")
            << QByteArray("text/plain; charset=windows-1251") << QByteArray("\x98") << QStringLiteral("\u0098");
        // Bytes from 0x80 up land at 0xF780 + (byte - 0x80), so 0xFF becomes U+F7FF; ASCII stays
        // as it is.
        QTest::newRow("x-user-defined") << QByteArray("text/plain; charset=x-user-defined") << QByteArray("a\x80\xff")
                                        << QStringLiteral("a\uF780\uF7FF");
        // The whole body becomes a single replacement character, not one for each of its five
        // bytes.
        QTest::newRow("replacement") << QByteArray("text/plain; charset=iso-2022-kr") << QByteArray("okx;L")
                                     << QStringLiteral("\uFFFD");
        // Damaged UTF-8: each broken sequence is one replacement character, a cut-off one at the end too.
        QTest::newRow("broken utf-8") << QByteArray("text/plain; charset=utf-8")
                                      << QByteArray("ok\xed\xa0\x80\xf4\x90\x80\x80\xc0\xaf;L\xe2\x82")
                                      << QStringLiteral(
                                             "ok\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD;L\uFFFD");
        // Without its hyphen the name is no known label, so the body is treated as if no charset
        // were given.
        QTest::newRow("unknown charset: guessed") << QByteArray("text/plain; charset=windows1251") << w1251 << opened;

        // A byte order mark decides, over the charset too; the page drops one more, not a third.
        QTest::newRow("utf-8 mark") << QByteArray("text/plain; charset=windows-1251")
                                    << QByteArray("\xef\xbb\xbfНовость") << QStringLiteral("Новость");
        QTest::newRow("three marks") << QByteArray("text/plain")
                                     << QByteArray("\xef\xbb\xbf\xef\xbb\xbf\xef\xbb\xbfНовость")
                                     << QStringLiteral("\uFEFFНовость");
        // The length is passed because the bytes contain NULs, at which a QByteArray made from the
        // bare literal would end. The pair 1D 04 is U+041D, low byte first.
        QTest::newRow("utf-16le mark") << QByteArray("text/plain") << QByteArray("\xff\xfe\x1d\x04>\x04\n\0", 8)
                                       << QStringLiteral("Но\n");
        QTest::newRow("three utf-16 marks")
            << QByteArray("text/plain") << QByteArray("\xff\xfe\xff\xfe\xff\xfeo\0", 8) << QStringLiteral("\uFEFFo");
        QTest::newRow("utf-16be mark") << QByteArray("text/plain; charset=utf-8")
                                       << QByteArray("\xfe\xff\x04\x1d\x04>", 6) << QStringLiteral("Но");
        // In order: "o", a lone high half (D800), "k", a lone low half (DC00), the pair D83D DE00
        // that makes U+1F600, then a high half and one odd byte. The expected text has nothing for
        // that end.
        QTest::newRow("utf-16: lone surrogates, cut-off end")
            << QByteArray("text/plain") << QByteArray("\xff\xfeo\0\0\xd8k\0\0\xdc=\xd8\0\xde\0\xd8x", 17)
            << QStringLiteral("o\uFFFDk\uFFFD\U0001F600");
        // After a mark, zero bytes do not make the body binary; the NUL character itself is still
        // replaced.
        QTest::newRow("utf-16: NUL") << QByteArray("text/plain") << QByteArray("\xff\xfeo\0\0\0k\0", 8)
                                     << QStringLiteral("o\uFFFDk");

        // No charset: the browser never takes the bytes for UTF-8, and reads them as Windows-1252 unless they
        // are Cyrillic words.
        QTest::newRow("ascii") << QByteArray("text/plain") << QByteArray("okNews;http://a/")
                               << QStringLiteral("okNews;http://a/");
        // Н is D0 9D in UTF-8, and Windows-1252 reads that as Ð and U+009D.
        QTest::newRow("utf-8 is not guessed")
            << QByteArray("text/plain") << QByteArray("Новость") << QStringLiteral("Ð\u009dÐ¾Ð²Ð¾Ñ\u0081Ñ‚ÑŒ");
        // Read as ISO-8859-5 these bytes would pass for Cyrillic words.
        QTest::newRow("utf-8 of letters before р is not guessed")
            << QByteArray("text/plain") << QByteArray("иголка") << QStringLiteral("Ð¸Ð³Ð¾Ð»ÐºÐ°");
        QTest::newRow("utf-8 with a broken byte")
            << QByteArray("text/plain") << QByteArray("Новость\xff") << QStringLiteral("Ð\u009dÐ¾Ð²Ð¾Ñ\u0081Ñ‚ÑŒÿ");
        QTest::newRow("capitals in utf-8 with a broken byte")
            << QByteArray() << QByteArray("ПРИВЕТ ВСЕМ\xff") << QStringLiteral("ÐŸÐ\u00A0Ð˜Ð’Ð•Ð¢ Ð’Ð¡Ð•Ðœÿ");
        QTest::newRow("windows-1251 guessed") << QByteArray("text/plain") << w1251 << opened;
        QTest::newRow("windows-1251 capitals")
            << QByteArray() << QByteArray("\xcf\xd0\xc8\xc2\xc5\xd2") << QStringLiteral("ПРИВЕТ");
        // As Windows-1251 these bytes are Cyrillic letters too: the first word would read "оПЧЩК".
        // Finding Cyrillic letters is therefore not enough to choose the charset.
        QTest::newRow("koi8-r guessed")
            << QByteArray() << QByteArray("\xee\xcf\xd7\xd9\xca \xd5\xd2\xcf\xd7\xc5\xce\xd8 \xcf\xd4\xcb\xd2\xd9\xd4")
            << opened;
        QTest::newRow("ibm866 guessed")
            << QByteArray() << QByteArray("\x8d\xae\xa2\xeb\xa9 \xe3\xe0\xae\xa2\xa5\xad\xec \xae\xe2\xaa\xe0\xeb\xe2")
            << opened;
        QTest::newRow("iso-8859-5 guessed")
            << QByteArray() << QByteArray("\xbd\xde\xd2\xeb\xd9 \xe3\xe0\xde\xd2\xd5\xdd\xec \xde\xe2\xda\xe0\xeb\xe2")
            << opened;
        // The literal is split before the "e", a hex digit that would otherwise become part of the
        // \xdf escape.
        QTest::newRow("latin words") << QByteArray("text/plain")
                                     << QByteArray("\xc9t\xe9 \xe0 Paris, Gr\xfc\xdf"
                                                   "e")
                                     << QStringLiteral("Été à Paris, Grüße");
        // 0xE9 is й in Windows-1251, but one such letter is no Cyrillic word.
        QTest::newRow("one letter") << QByteArray("text/plain") << QByteArray("\xe9") << QStringLiteral("é");

        // The page's text: line breaks become line feeds, NUL a replacement character.
        QTest::newRow("line breaks") << QByteArray("text/plain; charset=utf-8") << QByteArray("\r\nok\r\r\nx\ry\n")
                                     << QStringLiteral("\nok\n\nx\ny\n");
        // Tab, form feed, escape and 0x7F do not count as signs of a binary file, and blanks at
        // the ends are not trimmed.
        QTest::newRow("blanks and controls kept")
            << QByteArray("text/plain") << QByteArray("  ok\t\x0c\x1b\x7f ") << QStringLiteral("  ok\t\x0c\x1b\x7f ");
        // The NUL is at offset 512, the first byte past the part searched for control bytes. With
        // the row for offset 511 below it pins that limit from both sides.
        QTest::newRow("NUL after 512 bytes")
            << QByteArray("text/plain") << (QByteArray(512, 'a') + QByteArray("\0b", 2))
            << (QString(512, u'a') + QStringLiteral("\uFFFDb"));

        // Control bytes in the first 512 bytes: a binary file.
        QTest::newRow("NUL") << QByteArray("text/plain; charset=utf-8") << QByteArray("ok\0;L", 5) << kNoText;
        QTest::newRow("0x01 at 511") << QByteArray("text/plain") << (QByteArray(511, 'a') + QByteArray("\x01"))
                                     << kNoText;
        // Naming the charset does not help: only a byte order mark keeps the zero bytes from
        // counting as binary.
        QTest::newRow("utf-16 without a mark")
            << QByteArray("text/plain; charset=utf-16le") << QByteArray("o\0k\0", 4) << kNoText;
        // An empty body is a text of no characters, which differs from having no text: a result
        // without a value would show up as kNoText and fail.
        QTest::newRow("empty") << QByteArray("text/plain") << QByteArray() << QString();
    }
    void bodyText()
    {
        QFETCH(QByteArray, type);
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        // The body goes first and the type second, the reverse of the table; both are QByteArray,
        // so a swap would still compile.
        QCOMPARE(PlainText::bodyText(body, type).value_or(kNoText), text);
    }

    // A missing or blank type counts as plain text, but parameters with no type before them do
    // not. The name must match whole, apart from case and the blanks around it.
    void isPlainText_data()
    {
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<bool>("plain");
        QTest::newRow("none") << QByteArray() << true;
        QTest::newRow("blanks") << QByteArray("  ") << true;
        QTest::newRow("text/plain") << QByteArray("text/plain") << true;
        QTest::newRow("with a charset") << QByteArray(" Text/Plain ;charset=utf-8") << true;
        QTest::newRow("html") << QByteArray("text/html; charset=utf-8") << false;
        QTest::newRow("longer name") << QByteArray("text/plainx") << false;
        QTest::newRow("octet stream") << QByteArray("application/octet-stream") << false;
        QTest::newRow("only a charset") << QByteArray("; charset=utf-8") << false;
    }
    void isPlainText()
    {
        QFETCH(QByteArray, type);
        QFETCH(bool, plain);
        QCOMPARE(PlainText::isPlainText(type), plain);
    }
};

// Runs on a QCoreApplication, so no display is needed. The moc file is included after the class
// because Q_OBJECT stands in a source file, not a header.
QTEST_GUILESS_MAIN(TestPlainText)
#include "test_plain_text.moc"
