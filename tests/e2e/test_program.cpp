// The program as a participant starts it: the real executable in a process of its own.
#include "files.h"
#include "http_test_server.h"
#include "process_memory.h"
#include "program_process.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <grp.h>
#include <unistd.h>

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

// The command lines of the web engine's processes that a process started, with their arguments joined by
// blanks.
QStringList engineProcesses(qint64 parent)
{
    QStringList out;
    for (const qint64 pid : childProcesses(parent)) {
        const QByteArray command = readFile(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (command.contains("QtWebEngineProcess"))
            out.append(QString::fromLocal8Bit(command).replace(QChar(0), u' ').trimmed());
    }
    return out;
}

constexpr uid_t kNobody = 65534;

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
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 1);
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        QCOMPARE(err, QStringLiteral("zarnet-vesko: нет графического дисплея (не заданы DISPLAY и WAYLAND_DISPLAY); "
                                     "запустите программу в графическом сеансе.\n"));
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
        // The page, then the news: the whole reply has left the server.
        QVERIFY(QTest::qWaitFor([&] { return site.answered("/news.txt") == 1 || p.state() == QProcess::NotRunning; },
                                10000));
        QCOMPARE(p.state(), QProcess::Running);
        p.terminate();
        QVERIFY(p.waitForFinished(10000));
        const QByteArray out = p.readAllStandardOutput() + p.readAllStandardError();
        QVERIFY(!out.contains(credential));
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("Level2.htm"))));
    }

    // The web engine cannot start its sandbox as root: there, and only there, its processes run without it.
    void sandboxIsOffOnlyForRoot_data()
    {
        QTest::addColumn<bool>("asRoot");
        QTest::newRow("root") << true;
        QTest::newRow("a normal user") << false;
    }
    void sandboxIsOffOnlyForRoot()
    {
        QFETCH(bool, asRoot);
        const bool root = geteuid() == 0;
        if (asRoot && !root)
            QSKIP("only root can start the program as root");
        QTemporaryDir home;
        QProcessEnvironment env = programEnvironment(home.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        const QString folder = QDir(home.path()).filePath(QStringLiteral("folder"));
        QVERIFY(QDir().mkpath(folder));
        QProcess p;
        p.setProcessEnvironment(env);
        if (root && !asRoot) {
            // The user nobody, with a home and a program folder of his own.
            QVERIFY(QFile::setPermissions(home.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                           QFile::ReadOther | QFile::ExeOther));
            QDirIterator it(home.path(), QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
            while (it.hasNext())
                QCOMPARE(::chown(QFile::encodeName(it.next()).constData(), kNobody, kNobody), 0);
            p.setChildProcessModifier([] {
                if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
                    ::_exit(125);
            });
        }
        p.start(kProgram,
                {QStringLiteral("--folder"), folder, QStringLiteral("--site"), QStringLiteral("http://127.0.0.1:9")});
        QVERIFY(p.waitForStarted());
        QStringList engine;
        (void)QTest::qWaitFor(
            [&] { return !(engine = engineProcesses(p.processId())).isEmpty() || p.state() == QProcess::NotRunning; },
            10000);
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            QVERIFY(p.waitForFinished(10000));
        }
        QVERIFY2(!engine.isEmpty(), p.readAllStandardError().constData());
        for (const QString &command : engine)
            QVERIFY2(command.contains(QStringLiteral(" --no-sandbox")) == asRoot, qPrintable(command));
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
        QVERIFY(p.waitForFinished(10000));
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
