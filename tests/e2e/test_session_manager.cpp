// The real program on a real X display, registered with a session manager of the test's own (XSMP), as in
// a desktop session: before a logout the manager asks it to save, and at the end of the session it tells it
// to die.
#include "files.h"
#include "immutable.h"
#include "xdotool.h"
#include "xvfb.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

// The X11 headers come last: they define words such as Bool and Status.
#include "session_manager.h"

namespace {

const QString kProgram = QStringLiteral(VESKO_PROGRAM);

// The rescue copies under the state folder, as their bytes, oldest first.
QList<QByteArray> rescued(const QString &state)
{
    const QDir dir(state + QStringLiteral("/Zarnet/zarnet-vesko/rescue"));
    QList<QByteArray> out;
    for (const QString &name : dir.entryList({QStringLiteral("web.dat-*")}, QDir::Files, QDir::Name))
        out.append(readFile(dir.filePath(name)));
    return out;
}

} // namespace

class TestSessionManager : public QObject {
    Q_OBJECT
private slots:
    // One session, step by step: a save that works, one that fails with nobody to ask, one that fails and
    // asks, then the end.
    void theManagersSaveKeepsTheProgramAndItsDieEndsIt()
    {
        if (!Xvfb::available() || !Xdotool::available())
            QSKIP("needs Xvfb and xdotool (make test installs them)");
        const Xvfb xvfb;
        const QString display = xvfb.display();
        QVERIFY(!display.isEmpty());
        OwnSessionManager manager;
        QVERIFY(!manager.address().isEmpty());

        QTemporaryDir dir, state, home;
        QVERIFY(writeIni(dir.path(), {})); // not the first start, which would ask for the profile first
        QProcessEnvironment env = xvfb.programEnvironment();
        env.insert(QStringLiteral("SESSION_MANAGER"), manager.address());
        env.insert(QStringLiteral("ICEAUTHORITY"), home.filePath(QStringLiteral("iceauthority")));
        env.insert(QStringLiteral("XDG_STATE_HOME"), state.path());
        QProcess program;
        program.setProcessEnvironment(env);
        program.start(kProgram, {QStringLiteral("--folder"), dir.path(), QStringLiteral("--site"),
                                 QStringLiteral("http://127.0.0.1:9")});
        QVERIFY(program.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(manager.hasClient(), 15000);
        const QString ledger = dir.filePath(QStringLiteral("web.dat"));
        // Asks for a save, does what the participant does meanwhile, and gives what the program answered.
        const auto save = [&](bool mayInteract, const std::function<bool()> &meanwhile = {}) {
            const qsizetype before = manager.events().size();
            manager.saveYourself(mayInteract);
            if (meanwhile && !meanwhile())
                return QStringList{QStringLiteral("<not asked>")};
            if (!QTest::qWaitFor(
                    [&] {
                        return manager.events().size() > before && manager.events().last().startsWith(u"save done");
                    },
                    15000))
                return QStringList{QStringLiteral("<no answer>")} + manager.events().mid(before);
            return manager.events().mid(before);
        };

        // A logout while "Моя сеть" is open with an addition: web.dat holds it, and the program and its
        // window stay as they were.
        QVERIFY(Xdotool::openMyNetwork(display));
        QVERIFY(Xdotool::addInMyNetwork(QStringLiteral("111"), display));
        QCOMPARE(readFile(ledger), QByteArray("<missing>"));
        QCOMPARE(save(false), QStringList{QStringLiteral("save done, success")});
        QCOMPARE(readFile(ledger), QByteArray("\"111\",1\r\n"));
        QCOMPARE(program.state(), QProcess::Running);
        QVERIFY(Xdotool::isShown(QStringLiteral("Моя сеть"), display));
        manager.shutdownCancelled();

        // Nothing can be written in the folder any more, and nobody may be asked: a rescue copy.
        QVERIFY(Xdotool::addInMyNetwork(QStringLiteral("222"), display));
        Immutable locked(dir.path());
        if (!locked.isOn())
            QSKIP("this file system has no immutable attribute");
        QCOMPARE(save(false), QStringList{QStringLiteral("save done, success")});
        QCOMPARE(readFile(ledger), QByteArray("\"111\",1\r\n"));
        QCOMPARE(rescued(state.path()), QList<QByteArray>{"\"111\",1\r\n\"222\",1\r\n"});
        QCOMPARE(program.state(), QProcess::Running);
        manager.shutdownCancelled();

        // The participant may be asked: "Выход из программы", and Enter, its "Нет", cancels the logout.
        QCOMPARE(save(true,
                      [&] {
                          // The manager answers the request to interact in this loop, before the box can come.
                          return QTest::qWaitFor([&] { return manager.events().last() == u"interact request"; },
                                                 15000) &&
                                 !Xdotool::window(QStringLiteral("Выход из программы"), display).isEmpty() &&
                                 Xdotool::key(QStringLiteral("Return"), display);
                      }),
                 (QStringList{QStringLiteral("interact request"), QStringLiteral("interact done, cancel"),
                              QStringLiteral("save done, failure")}));
        QCOMPARE(program.state(), QProcess::Running);
        QVERIFY(Xdotool::isShown(QStringLiteral("Моя сеть"), display));
        manager.shutdownCancelled();

        // The end of the session: the program ends as on SIGTERM, asking nothing; the ledger it could not
        // save is the one already rescued.
        manager.die();
        checkEndsWithZeroWhileLocked(program, locked);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(readFile(ledger), QByteArray("\"111\",1\r\n"));
        QCOMPARE(rescued(state.path()), QList<QByteArray>{"\"111\",1\r\n\"222\",1\r\n"});
        QTRY_COMPARE_WITH_TIMEOUT(manager.events().last(), QStringLiteral("closed"), 15000);
    }
};

QTEST_GUILESS_MAIN(TestSessionManager)
#include "test_session_manager.moc"
