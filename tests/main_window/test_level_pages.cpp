#include "codec/ansi_code_page.h"
#include "codec/codec.h"
#include "files.h"
#include "main_window/level_pages.h"

#include <QDir>
#include <QFileInfo>
#include <QResource>
#include <QTemporaryDir>
#include <QTest>

class TestLevelPages : public QObject {
    Q_OBJECT
private slots:
    void storedPagesDecodeToTheirSources_data()
    {
        QTest::addColumn<int>("level");
        for (int level = 0; level < 5; ++level)
            QTest::addRow("level %d", level) << level;
    }
    void storedPagesDecodeToTheirSources()
    {
        QFETCH(int, level);
        const QByteArray source = readFile(QStringLiteral(VESKO_PAGE_SOURCES "/Level%1.htm").arg(level));
        QVERIFY(source != "<missing>");
        const QString page = LevelPages::Page_Decode(qint16(level + 101));
        QCOMPARE(page, QString::fromUtf8(source));
        QVERIFY(page.contains(QStringLiteral("charset=windows-1251")));

        // The six trailing bytes are the authoring line end and the format tag.
        const QByteArray bytes = readFile(QStringLiteral(":/CUSTOM/%1").arg(level + 101));
        QVERIFY(bytes != "<missing>");
        QCOMPARE(bytes.size(), page.size() + 6);
        QCOMPARE(bytes.right(6), QByteArray("\r\nVSK1"));
    }

    void missingResourceGivesAnEmptyPage() { QCOMPARE(LevelPages::Page_Decode(100), QString()); }

    // Fixture resources of the test itself: 201 is empty, 202 has six bytes, 203 seven.
    void shortResources_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("page");
        QTest::newRow("empty") << 201 << QString();
        QTest::newRow("six bytes") << 202 << QString();
        QTest::newRow("seven bytes") << 203 << QStringLiteral("А"); // first byte "C", the forward of "А"
    }
    void shortResources()
    {
        QFETCH(int, number);
        QFETCH(QString, page);
        QCOMPARE(LevelPages::Page_Decode(qint16(number)), page);
        QTemporaryDir dir;
        QVERIFY(QResource(QStringLiteral(":/CUSTOM/%1").arg(number)).isValid());
    }

    void firstShowWritesTheDecodedPageOnce()
    {
        QTemporaryDir dir;
        const QString path = LevelPages::writeIfMissing(dir.path(), 3);
        QCOMPARE(path, dir.filePath(QStringLiteral("Level3.htm")));
        const QByteArray expected = Ansi::encode(LevelPages::Page_Decode(104)) + "\r\n";
        QCOMPARE(readFile(path), expected);
        QVERIFY(readFile(path).contains("\xF3\xF0\xEE\xE2\xE5\xED\xFC")); // "уровень" in Windows-1251

        // Shown again: an existing file is never rewritten, even when it differs.
        QVERIFY(writeFile(path, "participant's own page"));
        LevelPages::writeIfMissing(dir.path(), 3);
        QCOMPARE(readFile(path), QByteArray("participant's own page"));
    }

    void unwritableFolderIsNoFailure()
    {
        // /proc cannot be written, not even by root.
        const QString path = LevelPages::writeIfMissing(QStringLiteral("/proc"), 1);
        QCOMPARE(path, QStringLiteral("/proc/Level1.htm"));
        QVERIFY(!QFileInfo::exists(path));
    }

    void folderOfThePageNameIsNotAFile()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Level2.htm")));
        LevelPages::writeIfMissing(dir.path(), 2); // cannot replace a folder; must simply return
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("Level2.htm"))).isDir());
    }

    void killRemovesOnlyPageFilesOfTheFolder()
    {
        QTemporaryDir dir;
        QDir d(dir.path());
        const QStringList doomed{QStringLiteral("Level0.htm"), QStringLiteral("mine.htm"), QStringLiteral("UPPER.HTM"),
                                 QStringLiteral(".hidden.htm"), QStringLiteral("Страница.htm")};
        const QStringList kept{QStringLiteral("web.dat"), QStringLiteral("vesko.ini"), QStringLiteral("page.html"),
                               QStringLiteral("Level0.htm.txt"), QStringLiteral("notes.htm.bak")};
        for (const QString &n : doomed + kept)
            QVERIFY(writeFile(d.filePath(n), "x"));
        QVERIFY(d.mkpath(QStringLiteral("1")));
        QVERIFY(writeFile(d.filePath(QStringLiteral("1/Level0.htm")), "authoring input"));
        QVERIFY(d.mkdir(QStringLiteral("folder.htm")));

        LevelPages::killPageFiles(dir.path());

        for (const QString &n : doomed)
            QVERIFY2(!QFileInfo::exists(d.filePath(n)), qPrintable(n));
        for (const QString &n : kept)
            QVERIFY2(QFileInfo::exists(d.filePath(n)), qPrintable(n));
        QVERIFY(QFileInfo::exists(d.filePath(QStringLiteral("1/Level0.htm"))));
        QVERIFY(QFileInfo(d.filePath(QStringLiteral("folder.htm"))).isDir());

        LevelPages::killPageFiles(dir.path()); // nothing left to delete: no failure
        LevelPages::killPageFiles(dir.filePath(QStringLiteral("missing")));
    }

    void authoringWritesTheStoredForm()
    {
        QTemporaryDir dir;
        QDir d(dir.path());
        QVERIFY(d.mkpath(QStringLiteral("1")));
        const QByteArray page0 = "<h1>\xCD\xE0\xF7\xE0\xEB\xEE</h1>\r\n"; // "Начало" in Windows-1251
        QVERIFY(writeFile(d.filePath(QStringLiteral("1/Level0.htm")), page0));
        QVERIFY(writeFile(d.filePath(QStringLiteral("1/Level4.htm")), QByteArray()));
        // Levels 1 to 3 are missing: skipped.

        LevelPages::authorStoredPages(dir.path());

        QByteArray expected;
        for (char b : page0)
            expected.append(char(Swap_Byte(uchar(b), 0)));
        QCOMPARE(readFile(d.filePath(QStringLiteral("1/Level0.htm.txt"))), expected + "\r\n");
        QCOMPARE(readFile(d.filePath(QStringLiteral("1/Level4.htm.txt"))), QByteArray("\r\n"));
        QVERIFY(!QFileInfo::exists(d.filePath(QStringLiteral("1/Level1.htm.txt"))));
        // What the loader reads back is the page again.
        QCOMPARE(decodeStored(expected), Ansi::decode(page0));
    }
};

QTEST_GUILESS_MAIN(TestLevelPages)
#include "test_level_pages.moc"
