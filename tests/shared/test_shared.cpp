#include "files.h"
#include "shared/levels.h"
#include "shared/settings.h"
#include "watchdog.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

#include <sys/stat.h>

namespace {

// The site the program goes to when vesko.ini names none it may use.
const QString kBuiltInSite = QStringLiteral("https://zarnet.example");

const QString kBadBase = QStringLiteral("Неверная настройка base в разделе [site] файла vesko.ini: нужен адрес вида "
                                        "https://сайт без имени пользователя, запроса и фрагмента. Используется адрес "
                                        "https://zarnet.example. Исправить её можно в окне «Профиль участника» "
                                        "(правый щелчок по окну программы).");
const QString kUnreadableIni =
    QStringLiteral("Не удалось прочитать файл vesko.ini: это не обычный файл, он слишком велик или недоступен. "
                   "Программа работает с настройками по умолчанию, без профиля участника.");

} // namespace

class TestShared : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void levels()
    {
        QStringList texts;
        for (int level = 0; level < Levels::Count; ++level)
            texts << Levels::tabText(level);
        QCOMPARE(texts, (QStringList{QStringLiteral("Начало"), QStringLiteral("1 Уровень"), QStringLiteral("2 Уровень"),
                                     QStringLiteral("3 Уровень"), QStringLiteral("4 Уровень")}));
    }

    void settingsFromIni_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("site");
        QTest::addColumn<bool>("available");
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("credential");
        const QString def = kBuiltInSite;
        QTest::newRow("no file") << QByteArray() << def << false << 0 << QString();
        QTest::newRow("full") << QByteArray("[site]\nbase=http://127.0.0.1:8080/\n[profile]\nlevel=2\n"
                                            "curator_email=c@example.org\ncredential=0A1B\n")
                              << QStringLiteral("http://127.0.0.1:8080") << true << 2 << QStringLiteral("0A1B");
        QTest::newRow("level 9") << QByteArray("[profile]\nlevel=9\ncredential=AB\n") << def << false << 0 << QString();
        QTest::newRow("level -1") << QByteArray("[profile]\nlevel=-1\n") << def << false << 0 << QString();
        QTest::newRow("level abc") << QByteArray("[profile]\nlevel=abc\n") << def << false << 0 << QString();
        QTest::newRow("level 2.5") << QByteArray("[profile]\nlevel=2.5\n") << def << false << 0 << QString();
        QTest::newRow("no level") << QByteArray("[profile]\ncredential=AB\n") << def << false << 0 << QString();
        QTest::newRow("no profile") << QByteArray("[site]\nbase=https://s.example\n")
                                    << QStringLiteral("https://s.example") << false << 0 << QString();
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
        if (!ini.isNull())
            QVERIFY(writeIni(dir.path(), ini));
        const Settings s = Settings::load(dir.path());
        QCOMPARE(s.siteBase, site);
        QCOMPARE(s.profile.available, available);
        QCOMPARE(s.profile.Current_Level, level);
        QCOMPARE(s.profile.Credential, credential);
        QCOMPARE(s.createPrefix, QStringLiteral("nokvn4olr1dh8z39km0ps31873pp4dqh:"));
        QCOMPARE(s.renamePrefix, QStringLiteral("05sucwj9mxhlmf9hqkj2nd1azdvz5z:"));
    }

    void siteOnTheCommandLineWins()
    {
        QTemporaryDir dir;
        QVERIFY(writeIni(dir.path(), "[site]\nbase=https://from.ini\n"));
        QCOMPARE(Settings::load(dir.path(), QStringLiteral("http://127.0.0.1:9")).siteBase,
                 QStringLiteral("http://127.0.0.1:9"));
    }

    // What [site] base and --site accept: an address of the project site and nothing a browser could send
    // elsewhere. null: refused.
    void siteAddresses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("address");
        QTest::newRow("https") << QStringLiteral("https://zarnet.example") << QStringLiteral("https://zarnet.example");
        QTest::newRow("closing slash goes")
            << QStringLiteral("https://zarnet.example/") << QStringLiteral("https://zarnet.example");
        QTest::newRow("a path") << QStringLiteral("http://zarnet.example/vesko/")
                                << QStringLiteral("http://zarnet.example/vesko");
        QTest::newRow("a port") << QStringLiteral("http://127.0.0.1:8765") << QStringLiteral("http://127.0.0.1:8765");
        QTest::newRow("IPv6 host") << QStringLiteral("http://[::1]:8080") << QStringLiteral("http://[::1]:8080");
        QTest::newRow("capitals") << QStringLiteral("HTTPS://Zarnet.Example")
                                  << QStringLiteral("HTTPS://Zarnet.Example");
        QTest::newRow("blanks around") << QStringLiteral("  https://zarnet.example  ")
                                       << QStringLiteral("https://zarnet.example");
        QTest::newRow("user info") << QStringLiteral("https://zarnet.example@other.host") << QString();
        QTest::newRow("user and password") << QStringLiteral("https://u:p@zarnet.example") << QString();
        QTest::newRow("empty user info") << QStringLiteral("https://@zarnet.example") << QString();
        QTest::newRow("\"@\" in the path") << QStringLiteral("https://zarnet.example/a@b") << QString();
        QTest::newRow("broken escape in the path") << QStringLiteral("https://zarnet.example/%zz") << QString();
        QTest::newRow("escape in the host") << QStringLiteral("https://zar%41net.example") << QString();
        QTest::newRow("query") << QStringLiteral("https://zarnet.example/?a=1") << QString();
        QTest::newRow("empty query") << QStringLiteral("https://zarnet.example?") << QString();
        QTest::newRow("fragment") << QStringLiteral("https://zarnet.example#x") << QString();
        QTest::newRow("file") << QStringLiteral("file:///etc/passwd") << QString();
        QTest::newRow("javascript") << QStringLiteral("javascript:alert(1)") << QString();
        QTest::newRow("ftp") << QStringLiteral("ftp://zarnet.example") << QString();
        QTest::newRow("comma") << QStringLiteral("https://zarnet.example,other.host") << QString();
        QTest::newRow("semicolon") << QStringLiteral("https://other.host;https://zarnet.example") << QString();
        QTest::newRow("backslash") << QStringLiteral("https://other.host\\.zarnet.example") << QString();
        QTest::newRow("blank inside") << QStringLiteral("https://zarnet.example/a b") << QString();
        QTest::newRow("no host") << QStringLiteral("https:///news") << QString();
        QTest::newRow("one slash") << QStringLiteral("https:/zarnet.example") << QString();
        QTest::newRow("port out of range") << QStringLiteral("http://zarnet.example:99999") << QString();
        QTest::newRow("bare host") << QStringLiteral("zarnet.example") << QString();
        QTest::newRow("empty") << QString() << QString();
    }
    void siteAddresses()
    {
        QFETCH(QString, text);
        QFETCH(QString, address);
        QCOMPARE(Settings::siteAddress(text), address);
    }

    // [site] base is read as the one raw text it is: a "," or ";" makes no list or comment of it, and a base
    // that is no site address is told and replaced by the built-in one.
    void siteBaseFromTheIni_data()
    {
        QTest::addColumn<QByteArray>("base");
        QTest::addColumn<QString>("site");
        QTest::addColumn<bool>("told");
        const QString def = kBuiltInSite;
        QTest::newRow("an address") << QByteArray("https://s.example/") << QStringLiteral("https://s.example") << false;
        QTest::newRow("quoted") << QByteArray("\"https://s.example\"") << QStringLiteral("https://s.example") << false;
        QTest::newRow("user info") << QByteArray("https://zarnet.example@other.host") << def << true;
        QTest::newRow("a list") << QByteArray("https://other.host,https://zarnet.example") << def << true;
        QTest::newRow("a comment") << QByteArray("https://other.host;https://zarnet.example") << def << true;
        QTest::newRow("file") << QByteArray("file:///etc") << def << true;
        QTest::newRow("empty") << QByteArray() << def << true;
    }
    void siteBaseFromTheIni()
    {
        QFETCH(QByteArray, base);
        QFETCH(QString, site);
        QFETCH(bool, told);
        QTemporaryDir dir;
        QVERIFY(writeIni(dir.path(), "[site]\nbase=" + base + "\n[profile]\nlevel=2\ncredential=0A1B\n"));
        const Settings s = Settings::load(dir.path());
        QCOMPARE(s.siteBase, site);
        QCOMPARE(s.profile.Current_Level, 2);
        QCOMPARE(s.problems, told ? QStringList{kBadBase} : QStringList());
    }

    // vesko.ini is read only when it is a regular file: anything else never blocks and gives the defaults.
    void iniThatIsNoRegularFile_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("FIFO") << QStringLiteral("fifo");
        QTest::newRow("folder") << QStringLiteral("folder");
        QTest::newRow("link to /dev/zero") << QStringLiteral("zero");
        QTest::newRow("2 MB") << QStringLiteral("large");
    }
    void iniThatIsNoRegularFile()
    {
        QFETCH(QString, what);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("vesko.ini"));
        if (what == u"fifo")
            QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else if (what == u"folder")
            QVERIFY(QDir().mkdir(path));
        else if (what == u"zero")
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        else
            QVERIFY(writeFile(path, "[profile]\nlevel=2\n" + QByteArray(2 << 20, '#')));
        std::optional<Watchdog> limit(std::in_place, std::chrono::seconds(5), "reading vesko.ini");
        const Settings s = Settings::load(dir.path());
        limit.reset();
        QCOMPARE(s.siteBase, kBuiltInSite);
        QVERIFY(!s.profile.available);
        QCOMPARE(s.problems, QStringList{kUnreadableIni});
    }
};

QTEST_GUILESS_MAIN(TestShared)
#include "test_shared.moc"
