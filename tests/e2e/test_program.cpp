// The program as a participant starts it: the real executable in a process of its own.
#include "app/startup.h"
#include "files.h"
#include "http_test_server.h"
#include "shared/settings.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kProgram = QStringLiteral(VESKO_PROGRAM);

QProcessEnvironment environment(bool display)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    if (display)
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

} // namespace

class TestProgram : public QObject {
    Q_OBJECT
private slots:
    void withoutADisplayItSaysSoInOneLine()
    {
        QTemporaryDir dir;
        QProcess p;
        p.setProcessEnvironment(environment(false));
        p.start(kProgram, {QStringLiteral("--folder"), dir.path()});
        QVERIFY(p.waitForFinished(20000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 1);
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        QCOMPARE(err, Startup::noDisplayMessage() + u'\n');
        QVERIFY(p.readAllStandardOutput().isEmpty());
    }

    void theCredentialNeverReachesTheOutput()
    {
        HttpTestServer site;
        site.setReply("/news.txt", {QByteArray("okНовость;http://127.0.0.1/")});
        QTemporaryDir dir;
        const QByteArray credential = "5EC12E7C0FFEE5EC12E7";
        QVERIFY(writeIni(dir.path(), "[site]\nbase=" + site.base().toUtf8() +
                                         "\n[profile]\nlevel=2\ncurator_email=c@example.org\ncredential=" + credential +
                                         "\n"));
        QProcess p;
        QProcessEnvironment env = environment(true);
        env.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"), QStringLiteral("--disable-gpu"));
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("*.debug=true")); // as talkative as it gets
        p.setProcessEnvironment(env);
        p.start(kProgram, {QStringLiteral("--folder"), dir.path()});
        QVERIFY(p.waitForStarted());
        // Long enough for the page and the news; the server counts the fetch.
        QTRY_VERIFY_WITH_TIMEOUT(site.requests("/news.txt") == 1, 30000);
        QTest::qWait(1000);
        p.terminate();
        QVERIFY(p.waitForFinished(20000));
        const QByteArray out = p.readAllStandardOutput() + p.readAllStandardError();
        QVERIFY(!out.contains(credential));
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("Level2.htm"))));
    }

    void sandboxIsOffOnlyForRoot()
    {
        QVERIFY(Startup::sandboxMustBeOff(0));
        QVERIFY(!Startup::sandboxMustBeOff(1000));
        QVERIFY(!Startup::sandboxMustBeOff(65534));
    }

    // A --site that is no site address is refused before anything starts.
    void aSiteOptionOfAnotherFormIsRefused_data()
    {
        QTest::addColumn<QString>("site");
        QTest::newRow("user info") << QStringLiteral("https://zarnet.example@other.host");
        QTest::newRow("file") << QStringLiteral("file:///etc/passwd");
        QTest::newRow("query") << QStringLiteral("https://zarnet.example/?x=1");
    }
    void aSiteOptionOfAnotherFormIsRefused()
    {
        QFETCH(QString, site);
        QTemporaryDir dir;
        QProcess p;
        p.setProcessEnvironment(environment(true));
        p.start(kProgram, {QStringLiteral("--folder"), dir.path(), QStringLiteral("--site"), site});
        QVERIFY(p.waitForFinished(20000));
        QCOMPARE(p.exitCode(), 2);
        // One line that names the option, and nothing else.
        QCOMPARE(QString::fromLocal8Bit(p.readAllStandardError()),
                 QStringLiteral("zarnet-vesko: неверный адрес в параметре --site: нужен адрес вида https://сайт "
                                "(http или https, имя сайта, порт и путь по желанию; без имени пользователя, "
                                "запроса и фрагмента).\n"));
        QVERIFY(p.readAllStandardOutput().isEmpty());
        QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    }

    // A copy of the program loads only the system's libraries, never one laid beside it or in the folder it
    // is started from.
    void aLibraryBesideItIsNotLoaded()
    {
        QTemporaryDir dir;
        const QString copy = dir.filePath(QStringLiteral("zarnet-vesko"));
        QVERIFY(QFile::copy(kProgram, copy));
        QVERIFY(writeFile(dir.filePath(QStringLiteral("libgcc_s.so.1")), "not a library"));
        QProcess p;
        p.setWorkingDirectory(dir.path());
        p.start(copy, {QStringLiteral("--version")});
        QVERIFY(p.waitForFinished(20000));
        QCOMPARE(QString::fromLocal8Bit(p.readAllStandardError()), QString());
        QCOMPARE(p.exitCode(), 0);
        QVERIFY(p.readAllStandardOutput().startsWith("zarnet-vesko "));
    }
};

QTEST_GUILESS_MAIN(TestProgram)
#include "test_program.moc"
