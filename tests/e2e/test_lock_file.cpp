// What a start of the real program shows when its folder's lock is taken by something, on an X server of
// its own: a box and exit code 1 for what is no regular file, the window for what a killed program leaves.
#include "app/single_instance.h"
#include "files.h"
#include "lock_holder.h"
#include "program_process.h"
#include "xdotool.h"
#include "xvfb.h"

#include <QDir>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

const QString kProgram = QStringLiteral(VESKO_PROGRAM);
const QString kMainWindow = u"^Zarnet Vesko - "_s;
const QString kErrorBox = u"^Ошибка!!!$"_s;

qint64 endedProcess()
{
    QProcess p;
    p.start(u"true"_s, {});
    p.waitForFinished();
    return p.processId();
}

} // namespace

class TestLockFile : public QObject {
    Q_OBJECT
    std::unique_ptr<Xvfb> m_x;

private slots:
    void initTestCase()
    {
        if (!Xvfb::available() || !Xdotool::available())
            QSKIP("needs Xvfb and xdotool (Debian xvfb, xdotool)");
        m_x = std::make_unique<Xvfb>();
        QVERIFY(!m_x->display().isEmpty());
    }

    void whatTheStartShows_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<bool>("box"); // a box and exit 1; else the program runs and holds the lock
        QTest::newRow("a FIFO") << u"a FIFO"_s << true;
        QTest::newRow("a folder") << u"a folder"_s << true;
        QTest::newRow("a dangling link") << u"a dangling link"_s << true;
        QTest::newRow("a link to a regular file") << u"a link to a regular file"_s << true;
        QTest::newRow("an empty file") << u"an empty file"_s << false;
        QTest::newRow("the lock of a process that has ended") << u"a stale lock"_s << false;
    }
    void whatTheStartShows()
    {
        QFETCH(QString, what);
        QFETCH(bool, box);
        QTemporaryDir home, dir;
        const QString lock = SingleInstance::lockFilePath(dir.path());
        const QString other = dir.filePath(u"web.dat"_s);
        QVERIFY(writeFile(other, "\"100000000001\",1\r\n"));
        if (what == u"a FIFO"_s)
            QCOMPARE(::mkfifo(QFile::encodeName(lock).constData(), 0600), 0);
        else if (what == u"a folder"_s)
            QVERIFY(QDir().mkdir(lock));
        else if (what == u"a dangling link"_s)
            QVERIFY(QFile::link(dir.filePath(u"gone"_s), lock));
        else if (what == u"a link to a regular file"_s)
            QVERIFY(QFile::link(other, lock));
        else if (what == u"an empty file"_s)
            QVERIFY(writeFile(lock, {}));
        else
            QVERIFY(writeFile(lock, QByteArray::number(endedProcess()) + "\nzarnet-vesko\n" +
                                        QSysInfo::machineHostName().toUtf8() + '\n'));

        struct stat before {};
        QCOMPARE(::lstat(QFile::encodeName(lock).constData(), &before), 0);

        QProcessEnvironment env = programEnvironment(home.path());
        m_x->showOn(env);
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(kProgram, {u"--folder"_s, dir.path(), u"--site"_s, u"http://127.0.0.1:9"_s});
        QVERIFY(p.waitForStarted());
        if (box) {
            // A box that never comes fails in 10 s, and at once when the program has ended.
            (void)QTest::qWaitFor(
                [&] {
                    return p.state() == QProcess::NotRunning ||
                           Xdotool::shownWindows(kErrorBox, m_x->display()) == QStringList{u"Ошибка!!!"_s};
                },
                10000);
            QVERIFY2(Xdotool::shownWindows(kErrorBox, m_x->display()) == QStringList{u"Ошибка!!!"_s},
                     qPrintable(u"state %1, exit %2: %3"_s.arg(int(p.state()))
                                    .arg(p.exitCode())
                                    .arg(QString::fromLocal8Bit(p.readAllStandardError()))));
            QCOMPARE(p.state(), QProcess::Running); // it waits for the participant
            QCOMPARE(Xdotool::shownWindows(kMainWindow, m_x->display()), QStringList());
            Xdotool::key(u"Return"_s, m_x->display());
            QVERIFY(p.waitForFinished(5000));
            QCOMPARE(p.exitStatus(), QProcess::NormalExit);
            QCOMPARE(p.exitCode(), 1);
            struct stat after {};
            QCOMPARE(::lstat(QFile::encodeName(lock).constData(), &after), 0);
            QCOMPARE(after.st_mode, before.st_mode); // left where it was, as it was
            QCOMPARE(after.st_ino, before.st_ino);
            QCOMPARE(readFile(other), QByteArray("\"100000000001\",1\r\n"));
        } else {
            (void)QTest::qWaitFor(
                [&] {
                    return p.state() == QProcess::NotRunning ||
                           (lockHolder(dir.path()) == p.processId() &&
                            Xdotool::shownWindows(kMainWindow, m_x->display()).size() == 1);
                },
                10000);
            QCOMPARE(lockHolder(dir.path()), p.processId());
            QCOMPARE(Xdotool::shownWindows(kMainWindow, m_x->display()).size(), 1);
            QCOMPARE(Xdotool::shownWindows(kErrorBox, m_x->display()), QStringList());
            p.terminate();
            QVERIFY(p.waitForFinished(10000));
            QCOMPARE(p.exitCode(), 0);
        }
    }
};

QTEST_GUILESS_MAIN(TestLockFile)
#include "test_lock_file.moc"
