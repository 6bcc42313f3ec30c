#include "files.h"
#include "ledger_entries.h"
#include "network/ledger.h"
#include "network/ledger_copies.h"
#include "network/ledger_file.h"
#include "network/ledger_text.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

template <qsizetype N> QByteArray bytes(const char (&text)[N])
{
    return QByteArray(text, N - 1);
}

Ledger ledgerOf(const QStringList &wmidAndLevel)
{
    Ledger ledger;
    for (const QString &e : wmidAndLevel) {
        const qsizetype bar = e.lastIndexOf(u'|');
        ledger.add(e.left(bar), static_cast<qint16>(e.mid(bar + 1).toInt()));
    }
    return ledger;
}

QByteArray lines(int first, int count)
{
    QByteArray out;
    for (int i = first; i < first + count; ++i)
        out += '"' + QByteArray::number(100000000000LL + i) + "\"," + QByteArray::number(i % 4 + 1) + "\r\n";
    return out;
}

// The files of a folder, hidden ones too, by name.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// Their bytes, in the order of their names.
QList<QByteArray> contentsIn(const QString &folder)
{
    QList<QByteArray> out;
    for (const QString &name : filesIn(folder))
        out.append(readFile(QDir(folder).filePath(name)));
    return out;
}

QStringList levels(int level, int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out.append(QString::number(500 + i) + u'|' + QString::number(level));
    return out;
}

} // namespace

class TestLedger : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void saveWritesAndLoadReadsBack_data()
    {
        QTest::addColumn<QStringList>("ledger");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty ledger, empty file") << QStringList() << QByteArray();
        QTest::newRow("one entry") << QStringList{u"123456789012|2"_s} << QByteArray("\"123456789012\",2\r\n");
        QTest::newRow("levels outside 1 to 4, order kept")
            << QStringList{u"9|4"_s, u"1|0"_s, u"2|-3"_s, u"3|32767"_s, u"4|-32768"_s, u"5|10"_s}
            << QByteArray("\"9\",4\r\n\"1\",0\r\n\"2\",-3\r\n\"3\",32767\r\n\"4\",-32768\r\n\"5\",10\r\n");
        QTest::newRow("text written as it stands, in Windows-1251")
            << QStringList{u" 007 |1"_s, u"Иван,Ёж|3"_s, u"|2"_s}
            << QByteArray("\" 007 \",1\r\n\"\xc8\xe2\xe0\xed,\xa8\xe6\",3\r\n\"\",2\r\n");
    }
    void saveWritesAndLoadReadsBack()
    {
        QFETCH(QStringList, ledger);
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        Ledger written = ledgerOf(ledger);
        QVERIFY(LedgerFile::save(written, dir.path()));
        QCOMPARE(readFile(LedgerFile::path(dir.path())), bytes);

        Ledger read = ledgerOf({u"stale|1"_s});
        LedgerFile::load(read, dir.path());
        QCOMPARE(entries(read), ledger);
    }

    // What a file that Save did not write gives: the entries before the first one that cannot be read,
    // and the bytes written back, which keep everything that was not taken in.
    void loadDamagedFile_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("loaded");
        QTest::addColumn<QByteArray>("writtenBack");
        const QByteArray two = "\"1\",1\r\n\"2\",2\r\n";
        const QStringList twoEntries{u"1|1"_s, u"2|2"_s};

        QTest::newRow("empty") << QByteArray() << QStringList() << QByteArray();
        QTest::newRow("third line without comma and level") << two + "\"3\"\r\n" << twoEntries << two + "\"3\"\r\n";
        QTest::newRow("third line ends after the comma") << two + "\"3\"," << twoEntries << two + "\"3\",";
        QTest::newRow("blank lines are skipped")
            << QByteArray("\r\n\"1\",1\r\n\r\n\n\"2\",2\r\n\r\n") << twoEntries << two;
        QTest::newRow("unquoted fields") << QByteArray("1,1\r\n2,\"2\"\r\n") << twoEntries << two;
        QTest::newRow("quote inside an unquoted field")
            << QByteArray("\"1\",1\r\n1\"2,2\r\n") << QStringList{u"1|1"_s} << QByteArray("\"1\",1\r\n1\"2,2\r\n");
        QTest::newRow("text after the closing quote")
            << QByteArray("\"1\"x,1\r\n") << QStringList() << QByteArray("\"1\"x,1\r\n");
        QTest::newRow("LF line ends") << QByteArray("\"1\",1\n\"2\",2\n") << twoEntries << two;
        QTest::newRow("CR line ends") << QByteArray("\"1\",1\r\"2\",2\r") << twoEntries << two;
        QTest::newRow("no line end at the end") << QByteArray("\"1\",1\r\n\"2\",2") << twoEntries << two;
        QTest::newRow("line break inside quotes")
            << QByteArray("\"1\r\n2\",3\r\n") << QStringList{u"1\r\n2|3"_s} << QByteArray("\"1\r\n2\",3\r\n");
        QTest::newRow("level abc") << two + "\"3\",abc\r\n\"4\",4\r\n"
                                   << twoEntries << two + "\"3\",abc\r\n\"4\",4\r\n";
        QTest::newRow("level 32768") << two + "\"3\",32768\r\n" << twoEntries << two + "\"3\",32768\r\n";
        QTest::newRow("level 40000") << two + "\"3\",40000\r\n" << twoEntries << two + "\"3\",40000\r\n";
        QTest::newRow("level -32769") << two + "\"3\",-32769\r\n" << twoEntries << two + "\"3\",-32769\r\n";
        QTest::newRow("level 1.5") << two + "\"3\",1.5\r\n" << twoEntries << two + "\"3\",1.5\r\n";
        QTest::newRow("level with a blank") << two + "\"3\", 1\r\n" << twoEntries << two + "\"3\", 1\r\n";
        QTest::newRow("level -3 and leading zeros")
            << QByteArray("\"7\",-3\r\n\"8\",007\r\n") << QStringList{u"7|-3"_s, u"8|7"_s}
            << QByteArray("\"7\",-3\r\n\"8\",7\r\n");
        QTest::newRow("binary bytes") << bytes("\"1\",1\r\n\"\x00\xff\x98\x01\",2\r\n\x00\x80\xfe")
                                      << QStringList{u"1|1"_s,
                                                     QString(QChar(0)) + u"я"_s + QChar(0x98) + QChar(1) + u"|2"_s}
                                      << bytes("\"1\",1\r\n\"\x00\xff\x98\x01\",2\r\n\x00\x80\xfe");
        QTest::newRow("exactly 2001 entries") << lines(0, 2001) << QStringList() << lines(0, 2001);
        QTest::newRow("2002 entries") << lines(0, 2002) << QStringList() << lines(0, 2002);
        QTest::newRow("10 MB file") << lines(0, 600000) << QStringList() << lines(0, 600000);
        QTest::newRow("10 MB unterminated quote")
            << "\"1\",1\r\n\"" + QByteArray(10 << 20, '7') << QStringList{u"1|1"_s}
            << "\"1\",1\r\n\"" + QByteArray(10 << 20, '7');
    }
    void loadDamagedFile()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, loaded);
        QFETCH(QByteArray, writtenBack);
        QTemporaryDir dir;
        QVERIFY(writeFile(LedgerFile::path(dir.path()), file));
        Ledger ledger = ledgerOf({u"stale|1"_s});
        LedgerFile::load(ledger, dir.path());
        if (file.startsWith(lines(0, 1))) {
            // The long files: the first 2001 entries, in file order.
            QCOMPARE(ledger.Net_Count(), 2001);
            QCOMPARE(ledger.Net_WMID(2000), u"100000002000"_s);
            QCOMPARE(ledger.Net_Level(2000), 1);
        } else {
            QCOMPARE(entries(ledger), loaded);
        }
        QVERIFY(LedgerFile::save(ledger, dir.path()));
        QCOMPARE(readFile(LedgerFile::path(dir.path())), writtenBack);
    }

    void loadWithoutFileGivesEmptyLedger()
    {
        QTemporaryDir dir;
        Ledger ledger = ledgerOf({u"stale|1"_s});
        LedgerFile::load(ledger, dir.path());
        QCOMPARE(ledger.Net_Count(), 0);
        QVERIFY(LedgerFile::save(ledger, dir.path()));
        QCOMPARE(readFile(LedgerFile::path(dir.path())), QByteArray());
    }

    // The 2002nd entry waits in the file and comes back once there is room for it.
    void entryBeyondCapacityReturnsAfterRemove()
    {
        QTemporaryDir dir;
        QVERIFY(writeFile(LedgerFile::path(dir.path()), lines(0, 2002)));
        Ledger ledger;
        LedgerFile::load(ledger, dir.path());
        ledger.remove(u"100000000000"_s);
        QCOMPARE(ledger.Net_Count(), 2000);
        QVERIFY(LedgerFile::save(ledger, dir.path()));
        QCOMPARE(readFile(LedgerFile::path(dir.path())), lines(1, 2001));
        LedgerFile::load(ledger, dir.path());
        QCOMPARE(ledger.Net_Count(), 2001);
        QCOMPARE(ledger.Net_WMID(2000), u"100000002001"_s);
    }

    void addRefusedWhenFull()
    {
        Ledger ledger;
        for (int i = 0; i < Ledger::Capacity - 1; ++i)
            QVERIFY(ledger.add(QString::number(i), 1));
        QVERIFY(!ledger.isFull());
        QVERIFY(ledger.add(u"last"_s, 2));
        QVERIFY(ledger.isFull());
        QVERIFY(!ledger.add(u"one more"_s, 3));
        QCOMPARE(ledger.Net_Count(), 2001);
        QCOMPARE(ledger.Net_WMID(2000), u"last"_s);
        QCOMPARE(ledger.Net_Level(2000), 2);
        QCOMPARE(rowsOf(ledger, 3), QStringList());
    }

    void removeTakesEveryLevelOfExactlyThatWmid_data()
    {
        QTest::addColumn<QString>("wmid");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("all levels, order kept") << u"7"_s << QStringList{u"1|1"_s, u"07|3"_s, u"7 |1"_s, u"2|4"_s};
        QTest::newRow("not in the ledger")
            << u"8"_s << QStringList{u"7|1"_s, u"1|1"_s, u"7|2"_s, u"07|3"_s, u"7 |1"_s, u"2|4"_s, u"7|2"_s};
        QTest::newRow("blank counts") << u"7 "_s
                                      << QStringList{u"7|1"_s, u"1|1"_s, u"7|2"_s, u"07|3"_s, u"2|4"_s, u"7|2"_s};
    }
    void removeTakesEveryLevelOfExactlyThatWmid()
    {
        QFETCH(QString, wmid);
        QFETCH(QStringList, left);
        Ledger ledger = ledgerOf({u"7|1"_s, u"1|1"_s, u"7|2"_s, u"07|3"_s, u"7 |1"_s, u"2|4"_s, u"7|2"_s});
        ledger.remove(wmid);
        QCOMPARE(entries(ledger), left);
    }

    void levelRowsShowTheHighestLevel_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("level 1") << 1
                                 << QStringList{u"11 (3 уровень)"_s, u"22 (1 уровень)"_s, u"11 (3 уровень)"_s,
                                                u"33 (10 уровень)"_s, u"44 (1 уровень)"_s};
        QTest::newRow("level 2") << 2 << QStringList{u"55 (2 уровень)"_s};
        QTest::newRow("level 3") << 3 << QStringList{u"11 (3 уровень)"_s, u"44  (3 уровень)"_s};
        QTest::newRow("level 4") << 4 << QStringList();
    }
    void levelRowsShowTheHighestLevel()
    {
        QFETCH(int, level);
        QFETCH(QStringList, rows);
        // 11 at levels 1, 3 and twice 1; 33 once more at 10 from a hand-made file; 44 and "44 " differ.
        Ledger ledger = ledgerOf({u"11|1"_s, u"22|1"_s, u"11|3"_s, u"11|1"_s, u"33|1"_s, u"33|10"_s, u"44|1"_s,
                                  u"44 |3"_s, u"55|2"_s, u"55|-4"_s, u"66|0"_s});
        QCOMPARE(rowsOf(ledger, level), rows);
    }

    // Rows listed once follow every later change: an add that raises a WMID's level or not, a remove, a load.
    void levelRowsFollowChanges()
    {
        QTemporaryDir dir;
        Ledger ledger = ledgerOf({u"11|1"_s, u"22|1"_s});
        QCOMPARE(rowsOf(ledger, 1), (QStringList{u"11 (1 уровень)"_s, u"22 (1 уровень)"_s}));
        QVERIFY(ledger.add(u"11"_s, 3));
        QCOMPARE(rowsOf(ledger, 1), (QStringList{u"11 (3 уровень)"_s, u"22 (1 уровень)"_s}));
        QCOMPARE(rowsOf(ledger, 3), QStringList{u"11 (3 уровень)"_s});
        ledger.remove(u"11"_s);
        QCOMPARE(rowsOf(ledger, 1), QStringList{u"22 (1 уровень)"_s});
        QCOMPARE(rowsOf(ledger, 3), QStringList());
        QVERIFY(ledger.add(u"22"_s, 1)); // raises nothing, and its own row shows the level all the same
        QCOMPARE(rowsOf(ledger, 1), (QStringList{u"22 (1 уровень)"_s, u"22 (1 уровень)"_s}));
        // An entry's own text handed back: the ledger must not lose it while it grows or shrinks.
        QVERIFY(ledger.add(ledger.Net_WMID(0), 2));
        QCOMPARE(rowsOf(ledger, 1), (QStringList{u"22 (2 уровень)"_s, u"22 (2 уровень)"_s}));
        QCOMPARE(rowsOf(ledger, 2), QStringList{u"22 (2 уровень)"_s});
        ledger.remove(ledger.Net_WMID(0));
        QCOMPARE(ledger.Net_Count(), 0);
        QVERIFY(writeFile(LedgerFile::path(dir.path()), "\"33\",1\r\n"));
        LedgerFile::load(ledger, dir.path());
        QCOMPARE(rowsOf(ledger, 1), QStringList{u"33 (1 уровень)"_s});
    }

    void earningsAndNotice_data()
    {
        QTest::addColumn<QStringList>("ledger");
        QTest::addColumn<int>("currentLevel");
        QTest::addColumn<QString>("earnings");
        QTest::addColumn<int>("notice");
        QTest::newRow("empty") << QStringList() << 1 << u"0 WMZ"_s << 0;
        QTest::newRow("1: four of level 1 make exactly 0.04") << levels(1, 4) << 1 << u"0.04 WMZ"_s << 0;
        QTest::newRow("1: a fifth") << levels(1, 5) << 1 << u"0.05 WMZ"_s << 2;
        QTest::newRow("1: two of level 2") << levels(2, 2) << 1 << u"0.04 WMZ"_s << 0;
        QTest::newRow("2: one of level 3") << levels(3, 1) << 2 << u"0.25 WMZ"_s << 0;
        QTest::newRow("2: and one of level 1") << levels(3, 1) + levels(1, 1) << 2 << u"0.26 WMZ"_s << 3;
        QTest::newRow("3: one of level 4") << levels(4, 1) << 3 << u"15 WMZ"_s << 0;
        QTest::newRow("3: and one of level 1") << levels(4, 1) + levels(1, 1) << 3 << u"15.01 WMZ"_s << 4;
        QTest::newRow("0: never") << levels(4, 3) << 0 << u"45 WMZ"_s << 0;
        QTest::newRow("4: never") << levels(4, 3) << 4 << u"45 WMZ"_s << 0;
        QTest::newRow("82 of level 1 keep the residue") << levels(1, 82) << 0 << u"0.820000000000001 WMZ"_s << 0;
        QTest::newRow("every entry of a WMID counts")
            << QStringList{u"1|1"_s, u"1|2"_s, u"1|3"_s, u"1|3"_s} << 0 << u"0.53 WMZ"_s << 0;
        QTest::newRow("other levels count nothing")
            << QStringList{u"1|0"_s, u"1|5"_s, u"1|-1"_s, u"1|2"_s} << 0 << u"0.02 WMZ"_s << 0;
        QTest::newRow("2001 of level 4") << levels(4, 2001) << 0 << u"30015 WMZ"_s << 0;
    }
    void earningsAndNotice()
    {
        QFETCH(QStringList, ledger);
        QFETCH(int, currentLevel);
        QFETCH(QString, earnings);
        QFETCH(int, notice);
        const Ledger l = ledgerOf(ledger);
        QCOMPARE(LedgerText::amount(l.earnings()), earnings);
        QCOMPARE(Ledger::noticeLevel(l.earnings(), currentLevel), notice);
    }

    void noticeText()
    {
        QCOMPARE(LedgerText::notice(3), u"Внимание!!! У вас достаточно средств для перехода на 3 уровень!!!"_s);
    }

    // The row texts of a level's list, and the highest level the participant view takes from the ledger.
    void rowTextAndHighestLevel_data()
    {
        QTest::addColumn<QStringList>("ledger");
        QTest::addColumn<QString>("wmid");
        QTest::addColumn<int>("highest");
        QTest::addColumn<QString>("row");
        QTest::newRow("level 1") << QStringList{u"123|1"_s} << u"123"_s << 1 << u"123 (1 уровень)"_s;
        QTest::newRow("levels 1 and 3") << QStringList{u"123|1"_s, u"9|4"_s, u"123|3"_s} << u"123"_s << 3
                                        << u"123 (3 уровень)"_s;
        QTest::newRow("hand-made level 10") << QStringList{u"9|1"_s, u"9|10"_s} << u"9"_s << 10 << u"9 (10 уровень)"_s;
        QTest::newRow("a level below 0 counts as none") << QStringList{u"9|-3"_s} << u"9"_s << 0 << u"9 (0 уровень)"_s;
        QTest::newRow("blank inside the WMID")
            << QStringList{u"12 34|2"_s, u"12|4"_s} << u"12 34"_s << 2 << u"12 34 (2 уровень)"_s;
        QTest::newRow("no entry") << QStringList{u"1|1"_s} << u"2"_s << 0 << u"2 (0 уровень)"_s;
    }
    void rowTextAndHighestLevel()
    {
        QFETCH(QStringList, ledger);
        QFETCH(QString, wmid);
        QFETCH(int, highest);
        QFETCH(QString, row);
        QCOMPARE(int(ledgerOf(ledger).highestLevel(wmid)), highest);
        QCOMPARE(LedgerText::row(wmid, highest), row);
    }

    void amountTextFollowsTheLocale_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("text");
        double residue = 0;
        for (int i = 0; i < 82; ++i)
            residue += 0.01;
        const QLocale ru(QLocale::Russian, QLocale::Russia);
        const QLocale en(QLocale::English, QLocale::UnitedStates);
        QTest::newRow("ru residue") << ru << residue << u"0,820000000000001 WMZ"_s;
        QTest::newRow("ru 15.28") << ru << 15.28 << u"15,28 WMZ"_s;
        QTest::newRow("ru 0") << ru << 0.0 << u"0 WMZ"_s;
        QTest::newRow("ru 15") << ru << 15.0 << u"15 WMZ"_s;
        QTest::newRow("ru no group separator") << ru << 30015.0 << u"30015 WMZ"_s;
        QTest::newRow("en residue") << en << residue << u"0.820000000000001 WMZ"_s;
        QTest::newRow("en 15.28") << en << 15.28 << u"15.28 WMZ"_s;
        QTest::newRow("en 0") << en << 0.0 << u"0 WMZ"_s;
        QTest::newRow("en 15") << en << 15.0 << u"15 WMZ"_s;
        QTest::newRow("en no group separator") << en << 30015.28 << u"30015.28 WMZ"_s;
    }
    void amountTextFollowsTheLocale()
    {
        QFETCH(QLocale, locale);
        QFETCH(double, amount);
        QFETCH(QString, text);
        QLocale::setDefault(locale);
        QCOMPARE(LedgerText::amount(amount), text);
    }

    void numericTest_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("number");
        const QLocale ru(QLocale::Russian, QLocale::Russia);
        const QLocale en(QLocale::English, QLocale::UnitedStates);
        QTest::newRow("digits") << en << u"123456789012"_s << true;
        QTest::newRow("15 digits with leading zeros") << ru << u"000000000000001"_s << true;
        QTest::newRow("ru decimal comma") << ru << u"1,5"_s << true;
        QTest::newRow("en decimal point") << en << u"1.5"_s << true;
        QTest::newRow("ru decimal point") << ru << u"1.5"_s << false;
        QTest::newRow("empty") << en << QString() << false;
        QTest::newRow("letters") << en << u"12ab"_s << false;
        QTest::newRow("Cyrillic") << ru << u"один"_s << false;
        QTest::newRow("markup") << en << u"<b>1</b>"_s << false;
        QTest::newRow("blank inside") << ru << u"12 34"_s << false;
        QTest::newRow("blank in front") << en << u" 1234"_s << false;
        QTest::newRow("blank behind") << en << u"1234 "_s << false;
        QTest::newRow("only blanks") << en << u"   "_s << false;
        QTest::newRow("inf") << en << u"inf"_s << false;
        QTest::newRow("nan") << en << u"nan"_s << false;
    }
    void numericTest()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, text);
        QFETCH(bool, number);
        QLocale::setDefault(locale);
        QCOMPARE(LedgerText::isNumber(text), number);
    }

    // After a failed save the ledger in memory is the newer one: the next load keeps it, until a save
    // succeeds.
    void failedSaveKeepsTheLedgerInMemory()
    {
        QTemporaryDir dir;
        const QString path = LedgerFile::path(dir.path());
        QVERIFY(QDir().mkdir(path)); // web.dat is a folder: it can be neither read nor replaced
        Ledger ledger = ledgerOf({u"1|1"_s, u"2|4"_s});
        QVERIFY(!ledger.hasUnsavedChanges());
        QVERIFY(!LedgerFile::save(ledger, dir.path()));
        QVERIFY(ledger.hasUnsavedChanges());
        QVERIFY(QFileInfo(path).isDir());
        QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{u"web.dat"_s});

        QVERIFY(LedgerFile::load(ledger, dir.path()));
        QCOMPARE(entries(ledger), (QStringList{u"1|1"_s, u"2|4"_s}));
        QVERIFY(ledger.hasUnsavedChanges());

        QVERIFY(QDir().rmdir(path));
        QVERIFY(LedgerFile::save(ledger, dir.path()));
        QVERIFY(!ledger.hasUnsavedChanges());
        QVERIFY(writeFile(path, "\"9\",2\r\n"));
        LedgerFile::load(ledger, dir.path());
        QCOMPARE(entries(ledger), QStringList{u"9|2"_s});
    }

    // Who paid the participant is his own business: a new web.dat is his alone to read; one that exists keeps
    // the permissions he gave it.
    void saveSetsOrKeepsThePermissions_data()
    {
        QTest::addColumn<int>("before"); // -1: no web.dat
        QTest::addColumn<int>("after");
        QTest::newRow("new file") << -1 << 0600;
        QTest::newRow("0640 kept") << 0640 << 0640;
        QTest::newRow("0644 kept") << 0644 << 0644;
    }
    void saveSetsOrKeepsThePermissions()
    {
        QFETCH(int, before);
        QFETCH(int, after);
        QTemporaryDir dir;
        const QString path = LedgerFile::path(dir.path());
        if (before >= 0) {
            QVERIFY(writeFile(path, "\"1\",1\r\n"));
            QVERIFY(::chmod(QFile::encodeName(path).constData(), mode_t(before)) == 0);
        }
        Ledger ledger = ledgerOf({u"2|2"_s});
        QVERIFY(LedgerFile::save(ledger, dir.path()));
        struct stat st {};
        QVERIFY(::stat(QFile::encodeName(path).constData(), &st) == 0);
        QCOMPARE(int(st.st_mode & 07777), after);
        QCOMPARE(readFile(path), QByteArray("\"2\",2\r\n"));
    }

    // A disk that fills up during the save: the old file stays as it was, and the save says it failed.
    void fullDiskLeavesTheOldFile()
    {
        QTemporaryDir dir;
        const QString path = LedgerFile::path(dir.path());
        const QByteArray old = lines(0, 3);
        QVERIFY(writeFile(path, old));
        Ledger ledger;
        LedgerFile::load(ledger, dir.path());
        for (int i = 3; i < Ledger::Capacity; ++i)
            ledger.add(QString::number(100000000000LL + i), 1);

        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{4096, 4096};
            setrlimit(RLIMIT_FSIZE, &limit);
            _exit(LedgerFile::save(ledger, dir.path()) ? 1 : 0);
        }
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
        QCOMPARE(readFile(path), old);
        // The backup of the old file went again with the save that could not replace it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
                 (QStringList{u"backups"_s, u"web.dat"_s}));
        QCOMPARE(filesIn(dir.filePath(u"backups"_s)), QStringList());
    }

    // Before a save replaces web.dat with other bytes, the old file goes to backups/ (0600, the folder
    // 0700); a save of the same bytes, an empty or a missing web.dat keep nothing.
    void saveKeepsTheOldFileInBackups()
    {
        QTemporaryDir dir;
        const QString path = LedgerFile::path(dir.path());
        const QString backups = dir.filePath(u"backups"_s);
        const mode_t oldMask = ::umask(0);
        const auto restore = qScopeGuard([oldMask] { ::umask(oldMask); });

        Ledger ledger = ledgerOf({u"1|1"_s});
        QVERIFY(LedgerFile::save(ledger, dir.path())); // no web.dat before
        QVERIFY(!QFileInfo::exists(backups));
        QVERIFY(writeFile(path, {}));
        QVERIFY(LedgerFile::save(ledger, dir.path())); // an empty one before
        QVERIFY(!QFileInfo::exists(backups));
        QCOMPARE(readFile(path), QByteArray("\"1\",1\r\n"));

        ledger.add(u"2"_s, 2);
        QVERIFY(LedgerFile::save(ledger, dir.path()));
        QCOMPARE(contentsIn(backups), QList<QByteArray>{"\"1\",1\r\n"});
        QCOMPARE(permissionsOf(backups), mode_t(0700));
        QCOMPARE(permissionsOf(QDir(backups).filePath(filesIn(backups).first())), mode_t(0600));
        const QDateTime mtime = QFileInfo(path).lastModified();

        QVERIFY(LedgerFile::save(ledger, dir.path())); // the same bytes: nothing written, nothing kept
        QCOMPARE(contentsIn(backups), QList<QByteArray>{"\"1\",1\r\n"});
        QCOMPARE(QFileInfo(path).lastModified(), mtime);

        ledger.remove(u"1"_s);
        QVERIFY(LedgerFile::save(ledger, dir.path()));
        QCOMPARE(readFile(path), QByteArray("\"2\",2\r\n"));
        QCOMPARE(contentsIn(backups), (QList<QByteArray>{"\"1\",1\r\n", "\"1\",1\r\n\"2\",2\r\n"}));
    }

    // The 20 newest backups stay, counted by the time in their names and then by their number ("-10" after
    // "-9"); the participant's own files there are never touched.
    void backupsBeyondTwentyGoOldestFirst()
    {
        QTemporaryDir dir;
        const QDir backups(dir.filePath(u"backups"_s));
        QVERIFY(backups.mkpath(u"."_s));
        QStringList made;
        for (int n = 1; n <= 11; ++n)
            made << (n == 1 ? u"web.dat-20240101-120000"_s : u"web.dat-20240101-120000-%1"_s.arg(n));
        for (int s = 1; s <= 10; ++s)
            made << u"web.dat-20240101-1200%1"_s.arg(s, 2, 10, QChar(u'0'));
        const QStringList his{u"notes.txt"_s, u"web.dat-mine"_s, u"web.dat-20240101"_s};
        for (const QString &name : made + his)
            QVERIFY(writeFile(backups.filePath(name), name.toUtf8()));
        QVERIFY(backups.mkdir(u"web.dat-20230101-000000"_s)); // a folder of that name is no backup

        QVERIFY(writeFile(LedgerFile::path(dir.path()), "\"1\",1\r\n"));
        Ledger ledger = ledgerOf({u"2|2"_s});
        QVERIFY(LedgerFile::save(ledger, dir.path()));

        // 21 backups were there and one came: the two oldest go, the "-2" and "-10" of the same second stay.
        QStringList left = backups.entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        QStringList fresh = left;
        for (const QString &name : made + his + QStringList{u"web.dat-20230101-000000"_s})
            fresh.removeOne(name);
        QCOMPARE(fresh.size(), 1);
        QVERIFY2(QRegularExpression(u"^web\\.dat-\\d{8}-\\d{6}$"_s).match(fresh.first()).hasMatch(),
                 qPrintable(fresh.first()));
        QCOMPARE(readFile(backups.filePath(fresh.first())), QByteArray("\"1\",1\r\n"));
        left.removeOne(fresh.first());
        QCOMPARE(left, (QStringList{u"notes.txt"_s,
                                    u"web.dat-20230101-000000"_s,
                                    u"web.dat-20240101"_s,
                                    u"web.dat-20240101-120000-10"_s,
                                    u"web.dat-20240101-120000-11"_s,
                                    u"web.dat-20240101-120000-3"_s,
                                    u"web.dat-20240101-120000-4"_s,
                                    u"web.dat-20240101-120000-5"_s,
                                    u"web.dat-20240101-120000-6"_s,
                                    u"web.dat-20240101-120000-7"_s,
                                    u"web.dat-20240101-120000-8"_s,
                                    u"web.dat-20240101-120000-9"_s,
                                    u"web.dat-20240101-120001"_s,
                                    u"web.dat-20240101-120002"_s,
                                    u"web.dat-20240101-120003"_s,
                                    u"web.dat-20240101-120004"_s,
                                    u"web.dat-20240101-120005"_s,
                                    u"web.dat-20240101-120006"_s,
                                    u"web.dat-20240101-120007"_s,
                                    u"web.dat-20240101-120008"_s,
                                    u"web.dat-20240101-120009"_s,
                                    u"web.dat-20240101-120010"_s,
                                    u"web.dat-mine"_s}));
    }

    // Only regular files are backups: a link, a FIFO or a folder of a backup's name is never counted and never
    // removed, though its name is older than any.
    void onlyRegularFilesAreBackups()
    {
        QTemporaryDir dir, elsewhere;
        const QDir backups(dir.filePath(u"backups"_s));
        QVERIFY(backups.mkpath(u"."_s));
        QStringList made;
        for (int s = 10; s <= 29; ++s)
            made << u"web.dat-20240101-1200%1"_s.arg(s);
        for (const QString &name : made)
            QVERIFY(writeFile(backups.filePath(name), name.toUtf8()));
        QVERIFY(writeFile(QDir(elsewhere.path()).filePath(u"his"_s), "his"));
        QVERIFY(QFile::link(QDir(elsewhere.path()).filePath(u"his"_s), backups.filePath(u"web.dat-20230101-000001"_s)));
        QVERIFY(QFile::link(u"gone"_s, backups.filePath(u"web.dat-20230101-000002"_s)));
        QCOMPARE(::mkfifo(QFile::encodeName(backups.filePath(u"web.dat-20230101-000003"_s)).constData(), 0600), 0);
        QVERIFY(backups.mkdir(u"web.dat-20230101-000004"_s));

        QVERIFY(writeFile(LedgerFile::path(dir.path()), "\"1\",1\r\n"));
        Ledger ledger = ledgerOf({u"2|2"_s});
        QVERIFY(LedgerFile::save(ledger, dir.path()));

        QStringList left = backups.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        QCOMPARE(left.size(), 24);
        QCOMPARE(left.mid(0, 4), (QStringList{u"web.dat-20230101-000001"_s, u"web.dat-20230101-000002"_s,
                                              u"web.dat-20230101-000003"_s, u"web.dat-20230101-000004"_s}));
        QCOMPARE(left.mid(4, 19), made.mid(1)); // the oldest backup went
        QCOMPARE(readFile(backups.filePath(left.last())), QByteArray("\"1\",1\r\n"));
        QCOMPARE(readFile(QDir(elsewhere.path()).filePath(u"his"_s)), QByteArray("his"));
    }

    // Saves in a row, each with other bytes: the backups hold the 20 files before the last 20 saves.
    void twentyTwoSavesKeepTheTwentyNewestOldFiles()
    {
        QTemporaryDir dir;
        Ledger ledger;
        QList<QByteArray> olds;
        for (int i = 0; i < 22; ++i) {
            ledger.add(QString::number(i), 1);
            if (i > 0)
                olds.append(readFile(LedgerFile::path(dir.path())));
            QVERIFY(LedgerFile::save(ledger, dir.path()));
        }
        QCOMPARE(olds.size(), 21);
        olds.removeFirst();
        QList<QByteArray> kept = contentsIn(dir.filePath(u"backups"_s));
        std::sort(kept.begin(), kept.end(),
                  [](const QByteArray &a, const QByteArray &b) { return a.size() < b.size(); });
        QCOMPARE(kept, olds);
    }

    // Two copies of one second: the second gets "-2", the third "-3", and none replaces another.
    void copiesOfOneSecondGetANumber()
    {
        QTemporaryDir dir;
        const QDateTime when(QDate(2024, 2, 29), QTime(23, 59, 58));
        QCOMPARE(LedgerCopies::write(dir.path(), "a", when), dir.filePath(u"web.dat-20240229-235958"_s));
        QCOMPARE(LedgerCopies::write(dir.path(), "b", when), dir.filePath(u"web.dat-20240229-235958-2"_s));
        QVERIFY(writeFile(dir.filePath(u"web.dat-20240229-235958-3"_s), "his"));
        QCOMPARE(LedgerCopies::write(dir.path(), "c", when), dir.filePath(u"web.dat-20240229-235958-4"_s));
        QCOMPARE(readFile(dir.filePath(u"web.dat-20240229-235958"_s)), QByteArray("a"));
        QCOMPARE(readFile(dir.filePath(u"web.dat-20240229-235958-2"_s)), QByteArray("b"));
        QCOMPARE(readFile(dir.filePath(u"web.dat-20240229-235958-3"_s)), QByteArray("his"));
        QCOMPARE(readFile(dir.filePath(u"web.dat-20240229-235958-4"_s)), QByteArray("c"));
        QCOMPARE(LedgerCopies::write(dir.filePath(u"missing"_s), "d", when), QString());
    }

    // backups/ that is a link or a file: no backup is kept there, and the save still goes on.
    void backupsThatIsNoFolderOfItsOwn_data()
    {
        QTest::addColumn<bool>("link"); // else a file
        QTest::newRow("link to a folder") << true;
        QTest::newRow("file") << false;
    }
    void backupsThatIsNoFolderOfItsOwn()
    {
        QFETCH(bool, link);
        QTemporaryDir dir, elsewhere;
        const QString backups = dir.filePath(u"backups"_s);
        QVERIFY(link ? QFile::link(elsewhere.path(), backups) : writeFile(backups, "his"));
        QVERIFY(writeFile(LedgerFile::path(dir.path()), "\"1\",1\r\n"));
        Ledger ledger = ledgerOf({u"2|2"_s});
        QVERIFY(LedgerFile::save(ledger, dir.path()));
        QCOMPARE(readFile(LedgerFile::path(dir.path())), QByteArray("\"2\",2\r\n"));
        QCOMPARE(filesIn(elsewhere.path()), QStringList());
        if (!link)
            QCOMPARE(readFile(backups), QByteArray("his"));
    }

    // Whatever a link in the place of backups/ leads to is never trimmed to the newest twenty, whether the old
    // web.dat had bytes to keep or was empty.
    void aLinkInThePlaceOfBackupsIsNeverRotated_data()
    {
        QTest::addColumn<QByteArray>("old");
        QTest::newRow("an old file to keep") << QByteArray("\"1\",1\r\n");
        QTest::newRow("an empty old file") << QByteArray();
    }
    void aLinkInThePlaceOfBackupsIsNeverRotated()
    {
        QFETCH(QByteArray, old);
        QTemporaryDir dir, elsewhere;
        QStringList his;
        for (int s = 10; s <= 34; ++s)
            his << u"web.dat-20240101-1200%1"_s.arg(s);
        for (const QString &name : his)
            QVERIFY(writeFile(QDir(elsewhere.path()).filePath(name), name.toUtf8()));
        QVERIFY(QFile::link(elsewhere.path(), dir.filePath(u"backups"_s)));
        QVERIFY(writeFile(LedgerFile::path(dir.path()), old));
        Ledger ledger = ledgerOf({u"2|2"_s});
        QVERIFY(LedgerFile::save(ledger, dir.path()));
        QCOMPARE(readFile(LedgerFile::path(dir.path())), QByteArray("\"2\",2\r\n"));
        QCOMPARE(filesIn(elsewhere.path()), his);
    }
};

QTEST_GUILESS_MAIN(TestLedger)
#include "test_network_ledger.moc"
