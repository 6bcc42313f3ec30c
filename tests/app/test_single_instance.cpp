#include "app/single_instance.h"
#include "files.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace std::chrono_literals;

namespace {

// A later start, in a thread of its own as it would be in a process of its own: it waits for the answer
// while this thread's event loop lets the first one answer.
SingleInstance::Outcome laterStart(const QString &folder, std::chrono::milliseconds limit = 2s)
{
    SingleInstance::Outcome outcome = SingleInstance::Outcome::First;
    bool done = false;
    QThread *thread = QThread::create([&] {
        SingleInstance later(folder);
        outcome = later.start(limit);
    });
    QObject::connect(thread, &QThread::finished, [&] { done = true; });
    thread->start();
    if (!QTest::qWaitFor([&] { return done; }, 10000))
        qFatal("the later start never ended");
    thread->wait();
    delete thread;
    return outcome;
}

// The process id of a process that has ended.
qint64 endedProcess()
{
    QProcess p;
    p.start(QStringLiteral("true"), {});
    p.waitForFinished();
    return p.processId() ? p.processId() : 999999;
}

} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT
private slots:
    void aLaterStartBringsTheFirstToTheFront()
    {
        QTemporaryDir dir;
        SingleInstance first(dir.path());
        QSignalSpy asked(&first, &SingleInstance::activationRequested);
        QCOMPARE(first.start(), SingleInstance::Outcome::First);
        QVERIFY(QFileInfo(SingleInstance::lockFilePath(dir.path())).isFile());

        QCOMPARE(laterStart(dir.path()), SingleInstance::Outcome::Activated);
        QCOMPARE(asked.size(), 1);
        QCOMPARE(laterStart(dir.path()), SingleInstance::Outcome::Activated);
        QCOMPARE(asked.size(), 2);
    }

    void theSameFolderByAnotherPathIsTheSameFolder()
    {
        QTemporaryDir dir;
        const QString link = dir.filePath(QStringLiteral("link"));
        QVERIFY(QDir().mkdir(dir.filePath(QStringLiteral("real"))));
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("real")), link));
        SingleInstance first(dir.filePath(QStringLiteral("real")));
        QCOMPARE(first.start(), SingleInstance::Outcome::First);
        QCOMPARE(laterStart(link), SingleInstance::Outcome::Activated);
    }

    void differentFoldersRunSideBySide()
    {
        QTemporaryDir one, two;
        SingleInstance a(one.path()), b(two.path());
        QCOMPARE(a.start(), SingleInstance::Outcome::First);
        QCOMPARE(b.start(), SingleInstance::Outcome::First);
    }

    // What a killed or crashed program leaves behind never blocks the next start.
    void leftoversOfAKilledProgram_data()
    {
        QTest::addColumn<QByteArray>("lock"); // "%pid" and "%host" are filled in
        QTest::addColumn<bool>("socket");     // its socket file is left too
        QTest::newRow("lock of an ended process") << QByteArray("%pid\nzarnet-vesko\n%host\n") << false;
        QTest::newRow("lock and socket") << QByteArray("%pid\nzarnet-vesko\n%host\n") << true;
        QTest::newRow("lock from another machine") << QByteArray("1\nzarnet-vesko\nanother-machine\n") << false;
        QTest::newRow("empty lock file") << QByteArray() << false;
    }
    void leftoversOfAKilledProgram()
    {
        QFETCH(QByteArray, lock);
        QFETCH(bool, socket);
        QTemporaryDir dir;
        lock.replace("%pid", QByteArray::number(endedProcess()));
        lock.replace("%host", QSysInfo::machineHostName().toUtf8());
        QVERIFY(writeFile(SingleInstance::lockFilePath(dir.path()), lock));
        if (socket)
            QVERIFY(writeFile(SingleInstance::serverName(dir.path()), "left"));

        SingleInstance next(dir.path());
        QSignalSpy asked(&next, &SingleInstance::activationRequested);
        QCOMPARE(next.start(), SingleInstance::Outcome::First);
        QCOMPARE(laterStart(dir.path()), SingleInstance::Outcome::Activated);
        QCOMPARE(asked.size(), 1);
    }

    void aHolderThatDoesNotAnswer()
    {
        QTemporaryDir dir;
        QLockFile held(SingleInstance::lockFilePath(dir.path()));
        QVERIFY(held.tryLock(0));
        SingleInstance later(dir.path());
        QCOMPARE(later.start(300ms), SingleInstance::Outcome::NoAnswer);
    }

    void aFolderThatCannotHoldALock()
    {
        // /proc takes no files, root's included: the program runs, unlocked, as it would from a CD.
        SingleInstance first(QStringLiteral("/proc"));
        QCOMPARE(first.start(), SingleInstance::Outcome::First);
        QCOMPARE(laterStart(QStringLiteral("/proc")), SingleInstance::Outcome::Activated);
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "test_single_instance.moc"
