#include "recorders.h"
#include "shared/ansi_code_page.h"
#include "shared/levels.h"
#include "shared/open_link.h"
#include "shared/program_folder.h"
#include "shared/settings.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

class TestShared : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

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

    void openLinkHandsOnOnlyWebAndMailLinks_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("handed"); // null: nothing handed on
        QTest::newRow("http") << QStringLiteral("http://zarnet.example/a") << QStringLiteral("http://zarnet.example/a");
        QTest::newRow("https upper") << QStringLiteral("HTTPS://x/") << QStringLiteral("HTTPS://x/");
        QTest::newRow("mailto with blank") << QStringLiteral("mailto: a@b?Subject=Тема")
                                           << QStringLiteral("mailto: a@b?Subject=Тема");
        QTest::newRow("wmk") << QStringLiteral("wmk:msgto?to=1&subject=Тема") << QStringLiteral("wmk:msgto?to=1&subject=Тема");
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

    void levels()
    {
        QCOMPARE(Levels::tabText(0), QStringLiteral("Начало"));
        QCOMPARE(Levels::tabText(4), QStringLiteral("4 Уровень"));
        QCOMPARE(Levels::price(1), 0.01);
        QCOMPARE(Levels::price(3), 0.25);
        QCOMPARE(Levels::price(4), 15.0);
        QCOMPARE(Levels::price(0), 0.0);
    }

    void settingsFromIni_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("site");
        QTest::addColumn<bool>("available");
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("credential");
        const QString def = Settings::defaultSiteBase();
        QTest::newRow("no file") << QByteArray() << def << false << 0 << QString();
        QTest::newRow("full") << QByteArray("[site]\nbase=http://127.0.0.1:8080/\n[profile]\nlevel=2\n"
                                            "curator_email=c@example.org\ncredential=0A1B\n")
                              << QStringLiteral("http://127.0.0.1:8080") << true << 2 << QStringLiteral("0A1B");
        QTest::newRow("level 9") << QByteArray("[profile]\nlevel=9\ncredential=AB\n") << def << false << 0 << QString();
        QTest::newRow("level -1") << QByteArray("[profile]\nlevel=-1\n") << def << false << 0 << QString();
        QTest::newRow("level abc") << QByteArray("[profile]\nlevel=abc\n") << def << false << 0 << QString();
        QTest::newRow("level 2.5") << QByteArray("[profile]\nlevel=2.5\n") << def << false << 0 << QString();
        QTest::newRow("no level") << QByteArray("[profile]\ncredential=AB\n") << def << false << 0 << QString();
        QTest::newRow("no profile") << QByteArray("[site]\nbase=https://s.example\n") << QStringLiteral("https://s.example")
                                    << false << 0 << QString();
        QTest::newRow("garbage") << QByteArray("\x01\x02[[[\xff\nlevel=3") << def << false << 0 << QString();
    }
    void settingsFromIni()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, site);
        QFETCH(bool, available);
        QFETCH(int, level);
        QFETCH(QString, credential);
        QTemporaryDir dir;
        if (!ini.isNull()) {
            QFile f(dir.filePath(QStringLiteral("vesko.ini")));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(ini);
        }
        const Settings s = Settings::load(dir.path());
        QCOMPARE(s.siteBase, site);
        QCOMPARE(s.profile.available, available);
        QCOMPARE(s.profile.Current_Level, level);
        QCOMPARE(s.profile.Credential, credential);
        QCOMPARE(s.createPrefix, Settings::defaultCreatePrefix());
    }

    void siteOnTheCommandLineWins()
    {
        QTemporaryDir dir;
        QFile f(dir.filePath(QStringLiteral("vesko.ini")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[site]\nbase=https://from.ini\n");
        f.close();
        QCOMPARE(Settings::load(dir.path(), QStringLiteral("http://127.0.0.1:9/")).siteBase,
                 QStringLiteral("http://127.0.0.1:9"));
    }

    void programFolder()
    {
        QTemporaryDir dir;
        const QString requested = dir.filePath(QStringLiteral("new/folder"));
        QCOMPARE(ProgramFolder::resolve(requested, QStringLiteral("/proc")), requested);
        QVERIFY(QDir(requested).exists());
        QCOMPARE(ProgramFolder::resolve(QString(), dir.path()), dir.path());
        QVERIFY(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty()); // the probe leaves nothing
        // A folder nobody can write, root included, gives the per-user data folder.
        const QString fallback = ProgramFolder::resolve(QString(), QStringLiteral("/proc"));
        QCOMPARE(fallback, QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)));
        QVERIFY(QDir(fallback).exists());
    }
};

QTEST_GUILESS_MAIN(TestShared)
#include "test_shared.moc"
