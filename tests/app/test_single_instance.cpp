// One program per folder in this process: the lock, the socket and what a later start finds.
#include "app/single_instance.h"
#include "files.h"
#include "process_memory.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <optional>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

constexpr uid_t kOtherUser = 65534; // nobody

struct Later {
    SingleInstance::Outcome outcome = SingleInstance::Outcome::First;
    QString refusal;
    qint64 milliseconds = 0;
};

// A later start, in a thread of its own as it would be in a process of its own: it waits for the answer
// while this thread's event loop goes on. One that hangs ends the test program after `watchdog`.
Later laterStart(const QString &folder, SingleInstance::Limits limits = {}, std::chrono::milliseconds watchdog = 10s)
{
    Later later;
    bool done = false;
    QThread *thread = QThread::create([&] {
        QElapsedTimer clock;
        clock.start();
        SingleInstance instance(folder);
        later.outcome = instance.start(SingleInstance::Request::Raise, limits);
        later.refusal = instance.refusal();
        later.milliseconds = clock.elapsed();
    });
    QObject::connect(thread, &QThread::finished, [&] { done = true; });
    thread->start();
    if (!QTest::qWaitFor([&] { return done; }, int(watchdog.count())))
        qFatal("the later start hangs");
    thread->wait();
    delete thread;
    return later;
}

// The process id of a process that has ended.
qint64 endedProcess()
{
    QProcess p;
    p.start(u"true"_s, {});
    p.waitForFinished();
    return p.processId() ? p.processId() : 999999;
}

sockaddr_un addressOf(const QString &path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray encoded = QFile::encodeName(path);
    std::strncpy(address.sun_path, encoded.constData(), sizeof address.sun_path - 1);
    return address;
}

// Any local program that talks to the running one's socket, byte by byte.
class RawClient {
public:
    explicit RawClient(const QString &path)
    {
        m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        const sockaddr_un address = addressOf(path);
        m_connected = ::connect(m_fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    }
    ~RawClient() { ::close(m_fd); }
    bool connected() const { return m_connected; }

    // Writes until the other end closes or the deadline passes; true when it closed. `sent` counts the bytes
    // the system took.
    bool sendUntilClosed(const QByteArray &chunk, std::chrono::milliseconds limit, qint64 *sent)
    {
        const QDeadlineTimer deadline(limit);
        while (!deadline.hasExpired()) {
            const ssize_t n = ::send(m_fd, chunk.constData(), size_t(chunk.size()), MSG_NOSIGNAL);
            if (n > 0) {
                *sent += n;
                continue;
            }
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
                return true; // EPIPE, ECONNRESET: closed
            if (closedWithin(0ms))
                return true;
            pollfd p{m_fd, POLLOUT, 0};
            ::poll(&p, 1, 50);
        }
        return false;
    }

    void send(const QByteArray &bytes)
    {
        QCOMPARE(::send(m_fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL), bytes.size());
    }

    // Reads what comes until the other end closes; true when it closed within the limit.
    bool closedWithin(std::chrono::milliseconds limit, QByteArray *received = nullptr)
    {
        const QDeadlineTimer deadline(limit);
        for (;;) {
            char buffer[256];
            const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK))
                return true;
            if (n > 0) {
                if (received)
                    received->append(buffer, n);
                continue;
            }
            if (deadline.hasExpired())
                return false;
            pollfd p{m_fd, POLLIN, 0};
            ::poll(&p, 1, int(std::max<qint64>(deadline.remainingTime(), 1)));
        }
    }

private:
    int m_fd = -1;
    bool m_connected = false;
};

bool setMode(const QString &path, mode_t mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

// In a child of this process, after fork: only system calls from here on.
bool dropToOtherUser()
{
    return ::setgroups(0, nullptr) == 0 && ::setgid(kOtherUser) == 0 && ::setuid(kOtherUser) == 0;
}

// Waits for a child without blocking the event loop; its exit code, or -1.
int exitCodeOf(pid_t child, int limitMs = 10000)
{
    int status = 0;
    if (!QTest::qWaitFor([&] { return ::waitpid(child, &status, WNOHANG) == child; }, limitMs)) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT
    QTemporaryDir m_runtime;

private slots:
    // A runtime folder of the session, as a login gives one.
    void init()
    {
        QVERIFY(setMode(m_runtime.path(), 0700));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
    }

    void aLaterStartBringsTheFirstToTheFront()
    {
        QTemporaryDir dir;
        SingleInstance first(dir.path());
        QSignalSpy raised(&first, &SingleInstance::raiseRequested);
        QCOMPARE(first.start(), SingleInstance::Outcome::First);
        QVERIFY(QFileInfo(SingleInstance::lockFilePath(dir.path())).isFile());
        QVERIFY(SingleInstance::serverName(dir.path()).startsWith(m_runtime.path() + u"/zarnet-vesko-"_s));

        QCOMPARE(laterStart(dir.path()).outcome, SingleInstance::Outcome::Activated);
        QTRY_COMPARE(raised.size(), 1);
        QCOMPARE(laterStart(dir.path()).outcome, SingleInstance::Outcome::Activated);
        QTRY_COMPARE(raised.size(), 2);
    }

    // The running program answers from its own thread: a window thread that is busy (building the main
    // window with its web engine) does not keep a later start waiting; the request comes when it is free.
    void theAnswerDoesNotWaitForTheWindowThread()
    {
        QTemporaryDir dir;
        SingleInstance first(dir.path());
        QSignalSpy raised(&first, &SingleInstance::raiseRequested);
        QCOMPARE(first.start(), SingleInstance::Outcome::First);
        SingleInstance::Outcome outcome = SingleInstance::Outcome::First;
        QThread *later = QThread::create([&] {
            SingleInstance instance(dir.path());
            outcome = instance.start(SingleInstance::Request::Raise, {1s, 1s});
        });
        later->start();
        QVERIFY(later->wait(5000)); // this thread's event loop does not run meanwhile
        delete later;
        QCOMPARE(outcome, SingleInstance::Outcome::Activated);
        QCOMPARE(raised.size(), 0);
        QTRY_COMPARE(raised.size(), 1);
    }

    void theSameFolderByAnotherPathIsTheSameFolder()
    {
        QTemporaryDir dir;
        const QString link = dir.filePath(u"link"_s);
        QVERIFY(QDir().mkdir(dir.filePath(u"real"_s)));
        QVERIFY(QFile::link(dir.filePath(u"real"_s), link));
        SingleInstance first(dir.filePath(u"real"_s));
        QCOMPARE(first.start(), SingleInstance::Outcome::First);
        QCOMPARE(laterStart(link).outcome, SingleInstance::Outcome::Activated);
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
        QSignalSpy raised(&next, &SingleInstance::raiseRequested);
        QCOMPARE(next.start(), SingleInstance::Outcome::First);
        QCOMPARE(laterStart(dir.path()).outcome, SingleInstance::Outcome::Activated);
        QTRY_COMPARE(raised.size(), 1);
    }

    // Something other than a regular file under the lock's name is never opened, waited on or taken for a
    // lock that is held: the start says what is in the way, at once, and leaves it as it is.
    void somethingElseInTheLocksPlace_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("name"); // the name it takes: the lock's, or the guard's beside it
        for (const char *what : {"a FIFO", "a folder", "a dangling link", "a link to a regular file"})
            QTest::newRow(what) << QString::fromLatin1(what) << u".zarnet-vesko.lock"_s;
        QTest::newRow("a FIFO as the guard of the lock") << u"a FIFO"_s << u".zarnet-vesko.lock.rmlock"_s;
    }
    void somethingElseInTheLocksPlace()
    {
        QFETCH(QString, what);
        QFETCH(QString, name);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        const QByteArray encoded = QFile::encodeName(path);
        const QString target = dir.filePath(u"web.dat"_s);
        QVERIFY(writeFile(target, "\"100000000001\",1\r\n"));
        if (what == u"a FIFO"_s)
            QCOMPARE(::mkfifo(encoded.constData(), 0600), 0);
        else if (what == u"a folder"_s)
            QVERIFY(QDir().mkdir(path));
        else if (what == u"a dangling link"_s)
            QVERIFY(QFile::link(dir.filePath(u"gone"_s), path));
        else
            QVERIFY(QFile::link(target, path));
        struct stat before {};
        QCOMPARE(::lstat(encoded.constData(), &before), 0);

        const Later later = laterStart(dir.path(), {}, 3s);
        QCOMPARE(later.outcome, SingleInstance::Outcome::LockInTheWay);
        QCOMPARE(later.refusal, u"Файл блокировки %1 не является обычным файлом: удалите его"_s.arg(path));
        QVERIFY2(later.milliseconds < 1000, qPrintable(QString::number(later.milliseconds)));
        struct stat after {};
        QCOMPARE(::lstat(encoded.constData(), &after), 0);
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(readFile(target), QByteArray("\"100000000001\",1\r\n"));
    }

    void aHolderThatDoesNotAnswer()
    {
        QTemporaryDir dir;
        QLockFile held(SingleInstance::lockFilePath(dir.path()));
        QVERIFY(held.tryLock(0));
        const Later later = laterStart(dir.path(), {300ms, 300ms});
        QCOMPARE(later.outcome, SingleInstance::Outcome::NoAnswer);
        QCOMPARE(later.refusal, u"Программа уже запущена из этой папки"_s);
    }

    // Starts at one click come in the same instant: one has the lock and is not listening yet when the
    // others ask. They ask again while it lives.
    void aHolderThatListensLate()
    {
        QTemporaryDir dir;
        QLockFile held(SingleInstance::lockFilePath(dir.path())); // held by this process, which lives
        QVERIFY(held.tryLock(0));
        QLocalServer late;
        QByteArray asked;
        connect(&late, &QLocalServer::newConnection, &late, [&] {
            QLocalSocket *socket = late.nextPendingConnection();
            connect(socket, &QLocalSocket::readyRead, socket, [&, socket] {
                asked += socket->readAll();
                if (asked.endsWith('\n'))
                    socket->write("ok\n");
            });
        });
        QTimer::singleShot(700ms, &late, [&] { late.listen(SingleInstance::serverName(dir.path())); });
        const Later later = laterStart(dir.path());
        QCOMPARE(later.outcome, SingleInstance::Outcome::Activated);
        QCOMPARE(asked, QByteArray("raise\n"));
        QVERIFY2(later.milliseconds >= 600, qPrintable(QString::number(later.milliseconds)));
    }

    void aFolderThatCannotHoldALock()
    {
        // /proc takes no files, root's included: the program runs, unlocked, as it would from a CD.
        SingleInstance first(u"/proc"_s);
        QCOMPARE(first.start(), SingleInstance::Outcome::First);
        QCOMPARE(laterStart(u"/proc"_s).outcome, SingleInstance::Outcome::Activated);
    }

    // The socket lives where nobody else can reach it: the session's runtime folder, or else a folder of
    // the program's own in the temporary folder, used only while it is this user's and closed to others.
    void theSocketFolder_data()
    {
        QTest::addColumn<QString>("runtime"); // "private", "open" (0755) or "unset"
        QTest::addColumn<QString>("own");     // what is at TMPDIR/zarnet-vesko-UID: "nothing", "private",
                                              // "open", "a link" (to a private folder), "another user's"
        QTest::addColumn<QString>("used");    // "runtime", "own" or "none"
        QTest::newRow("the session's runtime folder") << u"private"_s << u"nothing"_s << u"runtime"_s;
        QTest::newRow("no runtime folder: one of its own is made") << u"unset"_s << u"nothing"_s << u"own"_s;
        QTest::newRow("a runtime folder others can enter") << u"open"_s << u"nothing"_s << u"own"_s;
        QTest::newRow("its own folder is there already") << u"unset"_s << u"private"_s << u"own"_s;
        QTest::newRow("its own folder open to others") << u"unset"_s << u"open"_s << u"none"_s;
        QTest::newRow("its own folder is a link") << u"unset"_s << u"a link"_s << u"none"_s;
        QTest::newRow("its own folder is another user's") << u"unset"_s << u"another user's"_s << u"none"_s;
    }
    void theSocketFolder()
    {
        QFETCH(QString, runtime);
        QFETCH(QString, own);
        QFETCH(QString, used);
        if (own == u"another user's"_s && geteuid() != 0)
            QSKIP("needs root to give a folder to user id 65534");
        QTemporaryDir temp, elsewhere;
        const QByteArray tmpdir = qgetenv("TMPDIR");
        const auto restore = qScopeGuard([&] {
            setMode(m_runtime.path(), 0700);
            if (tmpdir.isEmpty())
                qunsetenv("TMPDIR");
            else
                qputenv("TMPDIR", tmpdir);
        });
        qputenv("TMPDIR", QFile::encodeName(temp.path()));
        if (runtime == u"unset"_s)
            qunsetenv("XDG_RUNTIME_DIR");
        else
            QVERIFY(setMode(m_runtime.path(), runtime == u"open"_s ? 0755 : 0700));
        const QString ownFolder = temp.filePath(u"zarnet-vesko-%1"_s.arg(geteuid()));
        const QByteArray encoded = QFile::encodeName(ownFolder);
        if (own == u"a link"_s) {
            QVERIFY(setMode(elsewhere.path(), 0700));
            QVERIFY(QFile::link(elsewhere.path(), ownFolder));
        } else if (own != u"nothing"_s) {
            QCOMPARE(::mkdir(encoded.constData(), 0700), 0);
            if (own == u"open"_s)
                QVERIFY(setMode(ownFolder, 0755));
            if (own == u"another user's"_s)
                QCOMPARE(::chown(encoded.constData(), kOtherUser, kOtherUser), 0);
        }

        QTemporaryDir dir;
        const QString expected = used == u"runtime"_s ? m_runtime.path() : used == u"own"_s ? ownFolder : QString();
        QCOMPARE(SingleInstance::socketFolder(), expected);
        SingleInstance first(dir.path());
        QSignalSpy raised(&first, &SingleInstance::raiseRequested);
        QCOMPARE(first.start(), SingleInstance::Outcome::First);
        if (used == u"none"_s) {
            // The program runs; a later start cannot reach it and says so, without waiting.
            const Later later = laterStart(dir.path());
            QCOMPARE(later.outcome, SingleInstance::Outcome::NoAnswer);
            QVERIFY2(later.milliseconds < 1000, qPrintable(QString::number(later.milliseconds)));
            QCOMPARE(QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
            struct stat st {};
            if (::lstat(encoded.constData(), &st) == 0 && S_ISDIR(st.st_mode))
                QCOMPARE(QDir(ownFolder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
                         QStringList());
        } else {
            struct stat st {};
            QCOMPARE(::lstat(QFile::encodeName(expected).constData(), &st), 0);
            QCOMPARE(st.st_mode & 0777, mode_t(0700));
            QCOMPARE(laterStart(dir.path()).outcome, SingleInstance::Outcome::Activated);
            QTRY_COMPARE(raised.size(), 1);
        }
    }

    // The words a later start sends, and what the running program is asked for by each.
    void theWordsOfTheRequests_data()
    {
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<int>("raised");
        QTest::addColumn<int>("profile");
        QTest::newRow("raise") << QByteArray("raise\n") << 1 << 0;
        QTest::newRow("profile") << QByteArray("profile\n") << 1 << 1;
    }
    void theWordsOfTheRequests()
    {
        QFETCH(QByteArray, sent);
        QFETCH(int, raised);
        QFETCH(int, profile);
        QTemporaryDir dir;
        SingleInstance first(dir.path());
        QSignalSpy raises(&first, &SingleInstance::raiseRequested);
        QSignalSpy profiles(&first, &SingleInstance::profileRequested);
        QCOMPARE(first.start(), SingleInstance::Outcome::First);
        RawClient client(SingleInstance::serverName(dir.path()));
        QVERIFY(client.connected());
        client.send(sent);
        QByteArray answer;
        QVERIFY(client.closedWithin(5s, &answer));
        QCOMPARE(answer, QByteArray("ok\n"));
        QTRY_COMPARE(raises.size(), raised);
        QCOMPARE(profiles.size(), profile);
    }

    // What the running program takes from its socket: one short line, soon.
    void whatTheRunningProgramDrops_data()
    {
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<int>("atLeastMs"); // how long it waits before it closes the connection
        QTest::newRow("an unknown word") << QByteArray("hello\n") << 0;
        QTest::newRow("a word with a blank") << QByteArray("raise \n") << 0;
        QTest::newRow("64 bytes without a line's end") << QByteArray(64, 'r') << 0;
        QTest::newRow("a line that never ends") << QByteArray("rai") << 1500;
        QTest::newRow("nothing at all") << QByteArray() << 1500;
    }
    void whatTheRunningProgramDrops()
    {
        QFETCH(QByteArray, sent);
        QFETCH(int, atLeastMs);
        QTemporaryDir dir;
        SingleInstance first(dir.path());
        QSignalSpy raised(&first, &SingleInstance::raiseRequested);
        QCOMPARE(first.start(), SingleInstance::Outcome::First);

        RawClient client(SingleInstance::serverName(dir.path()));
        QVERIFY(client.connected());
        QElapsedTimer clock;
        clock.start();
        if (!sent.isEmpty())
            client.send(sent);
        QByteArray answer;
        QVERIFY(client.closedWithin(5s, &answer));
        QVERIFY2(clock.elapsed() >= atLeastMs, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(answer, QByteArray());
        QCoreApplication::processEvents();
        QCOMPARE(raised.size(), 0);
        // It still answers the next one.
        QCOMPARE(laterStart(dir.path()).outcome, SingleInstance::Outcome::Activated);
        QTRY_COMPARE(raised.size(), 1);
    }

    // A client that sends without end: the running program takes 64 bytes of it and closes the connection;
    // its memory stays as it was.
    void anEndlessMessageIsCut()
    {
        QTemporaryDir dir;
        SingleInstance first(dir.path());
        QCOMPARE(first.start(), SingleInstance::Outcome::First);
        const qint64 before = residentTree().value(QCoreApplication::applicationPid());

        RawClient client(SingleInstance::serverName(dir.path()));
        QVERIFY(client.connected());
        QElapsedTimer clock;
        clock.start();
        qint64 sent = 0;
        QVERIFY(client.sendUntilClosed(QByteArray(64 * 1024, 'r'), 4s, &sent));
        // Cut at 64 bytes, long before the two seconds any connection has.
        QVERIFY2(clock.elapsed() < 1500, qPrintable(QString::number(clock.elapsed())));
        QVERIFY2(sent < 4 * 1024 * 1024, qPrintable(QString::number(sent)));
        const qint64 after = residentTree().value(QCoreApplication::applicationPid());
        QVERIFY2(after - before < 16 * 1024,
                 qPrintable(u"%1 KiB -> %2 KiB, %3 bytes sent"_s.arg(before).arg(after).arg(sent)));
        QCOMPARE(laterStart(dir.path()).outcome, SingleInstance::Outcome::Activated);
    }

    // Both ends drop a peer of another user, whatever the folder's permissions let through.
    void aClientOfAnotherUserIsDropped()
    {
        if (geteuid() != 0)
            QSKIP("needs root: the client is a child process that takes user id 65534 with setuid");
        QTemporaryDir dir;
        SingleInstance first(dir.path());
        QSignalSpy raised(&first, &SingleInstance::raiseRequested);
        QCOMPARE(first.start(), SingleInstance::Outcome::First);
        const QString name = SingleInstance::serverName(dir.path());
        // Open the way to the socket, as a careless system might.
        QVERIFY(setMode(m_runtime.path(), 0711));
        QVERIFY(setMode(name, 0777));
        const sockaddr_un address = addressOf(name);

        const pid_t child = ::fork();
        if (child == 0) {
            if (!dropToOtherUser())
                ::_exit(100);
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
                ::_exit(101);
            if (::write(fd, "raise\n", 6) != 6)
                ::_exit(0); // closed before it could even ask
            char answer[8] = {};
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 5000) != 1)
                ::_exit(102); // neither answered nor closed
            const ssize_t n = ::read(fd, answer, sizeof answer);
            ::_exit(n <= 0 ? 0 : 1);
        }
        QVERIFY(child > 0);
        const int code = exitCodeOf(child);
        QVERIFY(setMode(m_runtime.path(), 0700));
        QCOMPARE(code, 0); // 1: answered; 100, 101: the test could not set itself up; 102: left waiting
        QCoreApplication::processEvents();
        QCOMPARE(raised.size(), 0);
        QCOMPARE(laterStart(dir.path()).outcome, SingleInstance::Outcome::Activated);
        QTRY_COMPARE(raised.size(), 1);
    }

    void aServerOfAnotherUserIsNotBelieved()
    {
        if (geteuid() != 0)
            QSKIP("needs root: the server is a child process that takes user id 65534 with setuid");
        QTemporaryDir dir;
        QLockFile held(SingleInstance::lockFilePath(dir.path())); // a live holder: this process
        QVERIFY(held.tryLock(0));
        const QString name = SingleInstance::serverName(dir.path());
        const sockaddr_un address = addressOf(name);
        QVERIFY(setMode(m_runtime.path(), 0777)); // so that the other user can make its socket there
        int ready[2];
        QCOMPARE(::pipe(ready), 0);

        const pid_t child = ::fork();
        if (child == 0) {
            if (!dropToOtherUser())
                ::_exit(100);
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            if (::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0 || ::listen(fd, 8) != 0)
                ::_exit(101);
            (void)!::write(ready[1], "x", 1);
            for (;;) {
                const int client = ::accept(fd, nullptr, nullptr);
                char request[64];
                (void)!::read(client, request, sizeof request);
                (void)!::write(client, "ok\n", 3);
                ::close(client);
            }
        }
        QVERIFY(child > 0);
        ::close(ready[1]);
        pollfd p{ready[0], POLLIN, 0};
        const bool listening = ::poll(&p, 1, 5000) == 1 && ::read(ready[0], &p, 1) == 1;
        ::close(ready[0]);
        QVERIFY(setMode(m_runtime.path(), 0700));
        const Later later = listening ? laterStart(dir.path(), {1s, 1s}) : Later{};
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        QFile::remove(name);
        QVERIFY(listening);
        QCOMPARE(later.outcome, SingleInstance::Outcome::NoAnswer);
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "test_single_instance.moc"
