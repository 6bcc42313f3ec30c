#include "codec/ansi_code_page.h"
#include "codec/codec.h"
#include "files.h"
#include "immutable.h"
#include "main_window/level_pages.h"

#include <QDir>
#include <QFileInfo>
#include <QResource>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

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
        QVERIFY(QResource(QStringLiteral(":/CUSTOM/%1").arg(number)).isValid());
    }

    void firstShowWritesTheDecodedPageOnce()
    {
        QTemporaryDir dir;
        const QString path = LevelPages::writeIfMissing(dir.path(), 3);
        QCOMPARE(path, dir.filePath(QStringLiteral("Level3.htm")));
        QCOMPARE(readFile(path), writtenPageOf(QStringLiteral(VESKO_PAGE_SOURCES "/Level3.htm")));
        QVERIFY(readFile(path).contains("\xF3\xF0\xEE\xE2\xE5\xED\xFC")); // "уровень" in Windows-1251

        // Shown again: an existing file is never rewritten, even when it differs.
        QVERIFY(writeFile(path, "participant's own page"));
        LevelPages::writeIfMissing(dir.path(), 3);
        QCOMPARE(readFile(path), QByteArray("participant's own page"));
    }

    void unwritableFolderIsNoFailure()
    {
        // /proc cannot be written, not even by root: there is no page to show.
        QCOMPARE(LevelPages::writeIfMissing(QStringLiteral("/proc"), 1), QString());
        QVERIFY(!QFileInfo::exists(QStringLiteral("/proc/Level1.htm")));
    }

    // What sits at Level2.htm when the level is shown: a regular file is shown as it is; anything else is
    // never shown (the browser would follow a link, list a folder, wait on a FIFO) and gives way to the page
    // when it can be removed, a link going itself and never what it leads to; a folder stays.
    void pageFileThatIsNotARegularFile_data()
    {
        QTest::addColumn<QString>("there");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QByteArray>("outside"); // away/theirs.htm afterwards
        QTest::newRow("folder") << u"folder"_s << false << QByteArray("theirs");
        QTest::newRow("link to a folder") << u"link to a folder"_s << true << QByteArray("theirs");
        QTest::newRow("link to a file outside") << u"link to a file outside"_s << true << QByteArray("theirs");
        QTest::newRow("link to his own page") << u"link to his own page"_s << true << QByteArray("theirs");
        QTest::newRow("dangling link") << u"dangling link"_s << true << QByteArray("theirs");
        QTest::newRow("FIFO") << u"FIFO"_s << true << QByteArray("theirs");
    }
    void pageFileThatIsNotARegularFile()
    {
        QFETCH(QString, there);
        QFETCH(bool, shown);
        QFETCH(QByteArray, outside);
        QTemporaryDir dir, away;
        const QDir d(dir.path());
        const QString path = d.filePath(u"Level2.htm"_s);
        QVERIFY(writeFile(away.filePath(u"theirs.htm"_s), "theirs"));
        QVERIFY(writeFile(d.filePath(u"mine.htm"_s), "mine"));
        if (there == u"folder")
            QVERIFY(d.mkdir(u"Level2.htm"_s));
        else if (there == u"link to a folder")
            QVERIFY(QFile::link(away.path(), path));
        else if (there == u"link to a file outside")
            QVERIFY(QFile::link(away.filePath(u"theirs.htm"_s), path));
        else if (there == u"link to his own page")
            QVERIFY(QFile::link(u"mine.htm"_s, path));
        else if (there == u"dangling link")
            QVERIFY(QFile::link(away.filePath(u"gone.htm"_s), path));
        else
            QVERIFY(mkfifo(QFile::encodeName(path).constData(), 0600) == 0);

        QCOMPARE(LevelPages::writeIfMissing(dir.path(), 2), shown ? path : QString());
        if (shown) {
            QVERIFY(!QFileInfo(path).isSymLink());
            QCOMPARE(readFile(path), writtenPageOf(QStringLiteral(VESKO_PAGE_SOURCES "/Level2.htm")));
        } else {
            QVERIFY(QFileInfo(path).isDir());
        }
        QCOMPARE(readFile(away.filePath(u"theirs.htm"_s)), outside);
        QCOMPARE(QDir(away.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{u"theirs.htm"_s});
        QCOMPARE(readFile(d.filePath(u"mine.htm"_s)), QByteArray("mine"));
    }

    // A FIFO or a link at the page's name in a folder where nothing can be removed: not shown, and nothing
    // waits on the FIFO.
    void pageFileThatCannotBeRemovedIsNotShown_data()
    {
        QTest::addColumn<bool>("fifo"); // else a link to a folder
        QTest::newRow("FIFO") << true;
        QTest::newRow("link to a folder") << false;
    }
    void pageFileThatCannotBeRemovedIsNotShown()
    {
        QFETCH(bool, fifo);
        QTemporaryDir dir, away;
        const QString path = dir.filePath(u"Level0.htm"_s);
        QVERIFY(fifo ? mkfifo(QFile::encodeName(path).constData(), 0600) == 0 : QFile::link(away.path(), path));
        Immutable locked(dir.path());
        if (!locked.isOn())
            QSKIP("this file system has no immutable attribute");
        QCOMPARE(LevelPages::writeIfMissing(dir.path(), 0), QString());
        LevelPages::killPageFiles(dir.path()); // cannot remove it either; no failure
        QVERIFY(locked.lift());
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
                 QStringList{u"Level0.htm"_s});
    }

    // Only the program's own five page names go at the start, in any case of letters and whatever they are
    // but folders; every other file, the participant's own pages among them, stays.
    void killRemovesOnlyPageFilesOfTheFolder()
    {
        QTemporaryDir dir, away;
        QDir d(dir.path());
        const QStringList doomed{u"Level0.htm"_s, u"level0.htm"_s, u"LEVEL1.HTM"_s,
                                 u"Level2.Htm"_s, u"lEvEl3.hTm"_s, u"Level4.htm"_s};
        const QStringList kept{u"my_saved_page.htm"_s, u"REPORT.HTM"_s,   u"Level5.htm"_s,  u"Level10.htm"_s,
                               u"Level.htm"_s,         u"XLevel0.htm"_s,  u".Level0.htm"_s, u"Страница.htm"_s,
                               u"web.dat"_s,           u"vesko.ini"_s,    u"page.html"_s,   u"Level0.html"_s,
                               u"Level0.htm.txt"_s,    u"notes.htm.bak"_s};
        for (const QString &n : doomed + kept)
            QVERIFY(writeFile(d.filePath(n), "x"));
        QVERIFY(QFile::remove(d.filePath(u"Level4.htm"_s)));
        QVERIFY(writeFile(away.filePath(u"theirs.htm"_s), "theirs"));
        QVERIFY(QFile::link(away.filePath(u"theirs.htm"_s), d.filePath(u"Level4.htm"_s))); // the link goes
        QVERIFY(QFile::link(away.path(), d.filePath(u"LEVEL4.HTM"_s)));                    // so does this
        QVERIFY(mkfifo(QFile::encodeName(d.filePath(u"level2.htm"_s)).constData(), 0600) == 0);
        QVERIFY(d.mkpath(QStringLiteral("1")));
        QVERIFY(writeFile(d.filePath(QStringLiteral("1/Level0.htm")), "authoring input"));
        QVERIFY(d.mkdir(u"Level3.htm"_s));

        LevelPages::killPageFiles(dir.path());

        QCOMPARE(d.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name),
                 (QStringList{u".Level0.htm"_s, u"1"_s, u"Level.htm"_s, u"Level0.htm.txt"_s, u"Level0.html"_s,
                              u"Level10.htm"_s, u"Level3.htm"_s, u"Level5.htm"_s, u"REPORT.HTM"_s, u"XLevel0.htm"_s,
                              u"my_saved_page.htm"_s, u"notes.htm.bak"_s, u"page.html"_s, u"vesko.ini"_s, u"web.dat"_s,
                              u"Страница.htm"_s}));
        for (const QString &n : kept)
            QCOMPARE(readFile(d.filePath(n)), QByteArray("x"));
        QCOMPARE(readFile(d.filePath(QStringLiteral("1/Level0.htm"))), QByteArray("authoring input"));
        QCOMPARE(readFile(away.filePath(u"theirs.htm"_s)), QByteArray("theirs"));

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
