// The real program on a real X display (Xvfb), driven as a participant drives it (xdotool), then ended by
// SIGTERM, as a logout or a shutdown ends it, with a ledger that can be saved and one that cannot.
#include "files.h"
#include "immutable.h"
#include "xdotool.h"
#include "xvfb.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

const QString kProgram = QStringLiteral(VESKO_PROGRAM);

// The program on the test's display, with its state folder under `state`; not its first start there, which
// would ask for the profile first.
void startProgram(QProcess &program, const Xvfb &xvfb, const QString &folder, const QString &state)
{
    if (!QFileInfo::exists(QDir(folder).filePath(QStringLiteral("vesko.ini"))) && !writeIni(folder, {}))
        qFatal("cannot write vesko.ini");
    QProcessEnvironment env = xvfb.programEnvironment();
    env.insert(QStringLiteral("XDG_STATE_HOME"), state);
    program.setProcessEnvironment(env);
    program.start(kProgram,
                  {QStringLiteral("--folder"), folder, QStringLiteral("--site"), QStringLiteral("http://127.0.0.1:9")});
}

// The program on a display of its own, with "Моя сеть" open and a participant added there: not saved yet.
struct Session {
    const Xvfb xvfb;
    const QString display = xvfb.display();
    QTemporaryDir dir, state;
    QProcess program;

    void startWithAnAddition(const QString &wmid)
    {
        QVERIFY(!display.isEmpty());
        startProgram(program, xvfb, dir.path(), state.path());
        QVERIFY(program.waitForStarted());
        QVERIFY(Xdotool::openMyNetwork(display));
        QVERIFY(Xdotool::addInMyNetwork(wmid, display));
    }
};

} // namespace

class TestSessionEnd : public QObject {
    Q_OBJECT
private slots:
    void sigtermWhileMyNetworkIsOpenKeepsTheAddition()
    {
        if (!Xvfb::available() || !Xdotool::available())
            QSKIP("needs Xvfb and xdotool (make test installs them)");
        Session s;
        s.startWithAnAddition(QStringLiteral("123456789012"));
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(readFile(s.dir.filePath(QStringLiteral("web.dat"))), QByteArray("<missing>"));

        ::kill(pid_t(s.program.processId()), SIGTERM);
        QVERIFY(s.program.waitForFinished(20000));
        QCOMPARE(s.program.exitStatus(), QProcess::NormalExit);
        QVERIFY2(s.program.exitCode() == 0, s.program.readAllStandardError().right(3000).constData());
        QCOMPARE(readFile(s.dir.filePath(QStringLiteral("web.dat"))), QByteArray("\"123456789012\",1\r\n"));
        QVERIFY(QDir(s.state.path()).isEmpty()); // saved, nothing to rescue
    }

    // The same with a program folder in which nothing can be changed any more (as with a full disk): the
    // program still ends, with 0 and no word of the ledger on standard error, its ledger in a rescue copy;
    // the next start shows one box and remembers that it told of that copy.
    void sigtermWithAFailingSaveEndsWithARescueCopy()
    {
        if (!Xvfb::available() || !Xdotool::available())
            QSKIP("needs Xvfb and xdotool (make test installs them)");
        Session s;
        s.startWithAnAddition(QStringLiteral("987654321098"));
        if (QTest::currentTestFailed())
            return;
        Immutable locked(s.dir.path());
        if (!locked.isOn())
            QSKIP("this file system has no immutable attribute");

        ::kill(pid_t(s.program.processId()), SIGTERM);
        checkEndsWithZeroWhileLocked(s.program, locked);
        if (QTest::currentTestFailed())
            return;
        // Nothing said about the ledger: it is safe.
        const QString err = QString::fromUtf8(s.program.readAllStandardError());
        QVERIFY2(!err.contains(QStringLiteral("список участников")), qPrintable(err));
        QCOMPARE(readFile(s.dir.filePath(QStringLiteral("web.dat"))), QByteArray("<missing>"));
        const QDir rescue(s.state.filePath(QStringLiteral("Zarnet/zarnet-vesko/rescue")));
        const QStringList copies = rescue.entryList(QDir::Files);
        QCOMPARE(copies.size(), 1);
        QVERIFY2(QRegularExpression(QStringLiteral("^web\\.dat-\\d{8}-\\d{6}$")).match(copies.first()).hasMatch(),
                 qPrintable(copies.first()));
        QCOMPARE(readFile(rescue.filePath(copies.first())), QByteArray("\"987654321098\",1\r\n"));

        QProcess next;
        startProgram(next, s.xvfb, s.dir.path(), s.state.path());
        QVERIFY(next.waitForStarted());
        QVERIFY(!Xdotool::window(QStringLiteral("Ошибка!!!"), s.display).isEmpty());
        QVERIFY(Xdotool::key(QStringLiteral("Return"), s.display));
        QTRY_COMPARE_WITH_TIMEOUT(readFile(rescue.filePath(QStringLiteral("told"))), copies.first().toUtf8() + '\n',
                                  15000);
        next.terminate();
        QVERIFY(next.waitForFinished(20000));
        QCOMPARE(next.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(TestSessionEnd)
#include "test_session_end.moc"
