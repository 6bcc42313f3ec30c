// One program per folder, with the real executable in processes of their own.
#include "lock_holder.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

const QString kProgram = QStringLiteral(VESKO_PROGRAM);

// The program started on a folder, offscreen, against a site that is not there.
struct Started {
    QProcess p;
    explicit Started(const QString &folder)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"), QStringLiteral("--disable-gpu"));
        p.setProcessEnvironment(env);
        p.start(kProgram,
                {QStringLiteral("--folder"), folder, QStringLiteral("--site"), QStringLiteral("http://127.0.0.1:9")});
    }
    ~Started()
    {
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished(10000);
        }
    }
};

} // namespace

class TestSingleInstanceProgram : public QObject {
    Q_OBJECT
private slots:
    void aSecondStartOnTheSameFolderEndsAndTheFirstStays()
    {
        QTemporaryDir dir, other;
        Started first(dir.path());
        QTRY_COMPARE_WITH_TIMEOUT(lockHolder(dir.path()), first.p.processId(), 10000);

        Started second(dir.path());
        QVERIFY(second.p.waitForFinished(10000));
        QCOMPARE(second.p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.p.exitCode(), 0);
        QCOMPARE(first.p.state(), QProcess::Running);
        QCOMPARE(lockHolder(dir.path()), first.p.processId());

        // Another folder runs beside it.
        Started beside(other.path());
        QTRY_COMPARE_WITH_TIMEOUT(lockHolder(other.path()), beside.p.processId(), 10000);
        QCOMPARE(beside.p.state(), QProcess::Running);

        // Killed, the first leaves its lock behind; the next start takes it over and runs.
        ::kill(pid_t(first.p.processId()), SIGKILL);
        QVERIFY(first.p.waitForFinished(10000));
        Started next(dir.path());
        QTRY_COMPARE_WITH_TIMEOUT(lockHolder(dir.path()), next.p.processId(), 10000);
        QCOMPARE(next.p.state(), QProcess::Running);
    }
};

QTEST_GUILESS_MAIN(TestSingleInstanceProgram)
#include "test_one_program_per_folder.moc"
