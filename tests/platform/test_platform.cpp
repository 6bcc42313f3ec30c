#include "files.h"
#include "platform/open_link.h"
#include "platform/program_folder.h"
#include "recorders.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

class TestPlatform : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void openLinkHandsOnOnlyWebAndMailLinks_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("handed"); // null: nothing handed on
        QTest::newRow("http") << QStringLiteral("http://zarnet.example/a") << QStringLiteral("http://zarnet.example/a");
        QTest::newRow("https upper") << QStringLiteral("HTTPS://x/") << QStringLiteral("HTTPS://x/");
        QTest::newRow("mailto with blank")
            << QStringLiteral("mailto: a@b?Subject=Тема") << QStringLiteral("mailto: a@b?Subject=Тема");
        QTest::newRow("wmk") << QStringLiteral("wmk:msgto?to=1&subject=Тема")
                             << QStringLiteral("wmk:msgto?to=1&subject=Тема");
        QTest::newRow("lacking character") << QStringLiteral("http://x/é") << QStringLiteral("http://x/?");
        QTest::newRow("file") << QStringLiteral("file:///etc/passwd") << QString();
        QTest::newRow("javascript") << QStringLiteral("javascript:alert(1)") << QString();
        QTest::newRow("bare path") << QStringLiteral("/usr/bin/xterm") << QString();
        QTest::newRow("executable") << QStringLiteral("calc.exe") << QString();
        QTest::newRow("leading blank") << QStringLiteral(" http://x") << QString();
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("colon first") << QStringLiteral(":http") << QString();
    }
    void openLinkHandsOnOnlyWebAndMailLinks()
    {
        QFETCH(QString, link);
        QFETCH(QString, handed);
        RecordingShell shell;
        Open_Link(link);
        QCOMPARE(shell.opened, handed.isNull() ? QStringList() : QStringList{handed});
    }

    void programFolder()
    {
        QTemporaryDir dir;
        const QString requested = dir.filePath(QStringLiteral("new/folder"));
        QCOMPARE(ProgramFolder::resolve(requested, QStringLiteral("/proc")), requested);
        QVERIFY(QDir(requested).exists());
        QVERIFY(writeFile(dir.filePath(QStringLiteral("web.dat")), {})); // a copy of its own
        QCOMPARE(ProgramFolder::resolve(QString(), dir.path()), dir.path());
        // the probe leaves nothing
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("web.dat")});
        // A folder nobody can write, root included, gives the per-user data folder.
        const QString fallback = ProgramFolder::resolve(QString(), QStringLiteral("/proc"));
        QCOMPARE(fallback, QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)));
        QVERIFY(QDir(fallback).exists());
    }
};

QTEST_GUILESS_MAIN(TestPlatform)
#include "test_platform.moc"
