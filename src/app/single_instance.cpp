#include "app/single_instance.h"

#include <QByteArrayView>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSysInfo>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <thread>

#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// The words of the requests, one line each.
struct Word {
    SingleInstance::Request request;
    QByteArrayView line;
};
const Word kWords[] = {
    {SingleInstance::Request::Raise, "raise\n"},
    {SingleInstance::Request::Profile, "profile\n"},
};
constexpr QByteArrayView kAnswer = "ok\n";
// Anything longer, or slower, is not one of ours.
constexpr qsizetype kLongest = 64;
constexpr auto kSlowest = 2s;

QByteArrayView lineOf(SingleInstance::Request request)
{
    for (const Word &word : kWords) {
        if (word.request == request)
            return word.line;
    }
    return {};
}

std::optional<SingleInstance::Request> requestOf(QByteArrayView line)
{
    for (const Word &word : kWords) {
        if (word.line == line)
            return word.request;
    }
    return std::nullopt;
}

// The other end of a local socket is a process of this very user.
bool isThisUser(qintptr descriptor)
{
    ucred peer{};
    socklen_t size = sizeof peer;
    return getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && size == sizeof peer &&
           peer.uid == geteuid();
}

bool isRunning(qint64 pid)
{
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

// A folder, not a link to one, of this user's, that nobody else may enter.
bool isPrivateFolder(const QByteArray &path)
{
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
           (st.st_mode & 077) == 0;
}

int millisecondsLeft(const QDeadlineTimer &deadline)
{
    return int(std::max<qint64>(deadline.remainingTime(), 0));
}

void drop(QLocalSocket *socket)
{
    socket->abort();
    socket->deleteLater();
}

// One connection to the running program, in the listening thread: one line of at most kLongest bytes
// within kSlowest, from this user; anything else is dropped.
void serve(QLocalSocket *socket, const std::function<void(SingleInstance::Request)> &deliver)
{
    if (!isThisUser(socket->socketDescriptor())) {
        drop(socket);
        return;
    }
    socket->setReadBufferSize(kLongest);
    QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    QTimer::singleShot(kSlowest, socket, [socket] { drop(socket); });
    QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, deliver] {
        const QByteArray head = socket->peek(kLongest);
        const qsizetype end = head.indexOf('\n');
        if (end < 0) {
            if (head.size() >= kLongest)
                drop(socket);
            return;
        }
        const std::optional<SingleInstance::Request> request = requestOf(QByteArrayView(head).first(end + 1));
        if (!request) {
            drop(socket);
            return;
        }
        QObject::disconnect(socket, &QLocalSocket::readyRead, nullptr, nullptr); // what follows is not read
        deliver(*request);
        socket->write(kAnswer.data(), kAnswer.size());
        socket->disconnectFromServer();
    });
}

} // namespace

SingleInstance::SingleInstance(const QString &programFolder, QObject *parent)
    : QObject(parent), m_serverName(serverName(programFolder)), m_lock(lockFilePath(programFolder))
{
    // A lock is stale only when the program that took it is gone, never because it is old.
    m_lock.setStaleLockTime(0);
    m_thread.setObjectName(QStringLiteral("SingleInstance"));
}

SingleInstance::~SingleInstance()
{
    // The server goes with its thread, and its socket file with it, before the lock does.
    m_thread.quit();
    m_thread.wait();
}

QString SingleInstance::lockFilePath(const QString &programFolder)
{
    return QDir(programFolder).filePath(QStringLiteral(".zarnet-vesko.lock"));
}

QString SingleInstance::socketFolder()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && isPrivateFolder(runtime))
        return QFile::decodeName(runtime);
    // Without a runtime folder of the session: one of the program's own. Another user may have made it
    // first in a temporary folder that everyone writes; then it is not ours and stays unused.
    const QByteArray own =
        QFile::encodeName(QDir(QDir::tempPath()).filePath(QStringLiteral("zarnet-vesko-%1").arg(geteuid())));
    if (::mkdir(own.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    return isPrivateFolder(own) ? QFile::decodeName(own) : QString();
}

QString SingleInstance::serverName(const QString &programFolder)
{
    const QString folder = socketFolder();
    if (folder.isEmpty())
        return {};
    // One folder reached by two paths (a link) is still one folder.
    const QString canonical = QFileInfo(programFolder).canonicalFilePath();
    const QByteArray id =
        QCryptographicHash::hash((canonical.isEmpty() ? programFolder : canonical).toUtf8(), QCryptographicHash::Sha256)
            .toHex()
            .left(24);
    return QDir(folder).filePath(QStringLiteral("zarnet-vesko-") + QString::fromLatin1(id));
}

SingleInstance::Outcome SingleInstance::start(Request request)
{
    return start(request, Limits());
}

SingleInstance::Outcome SingleInstance::start(Request request, Limits limits)
{
    const QDeadlineTimer holderDeadline(limits.holderStart);
    for (;;) {
        if (const QString path = inTheWay(); !path.isEmpty()) {
            m_refusal = QStringLiteral("Файл блокировки %1 не является обычным файлом: удалите его")
                            .arg(QDir::toNativeSeparators(path));
            return Outcome::LockInTheWay;
        }
        // QLockFile itself takes over the lock of a process of this machine that is gone.
        if (m_lock.tryLock(0)) {
            listen();
            return Outcome::First;
        }
        if (m_lock.error() != QLockFile::LockFailedError) {
            // A folder that cannot hold a lock (read-only, say) cannot be written over either; still, a
            // program that runs from it is the one to show.
            if (ask(request, limits.answer) == Asked::Answered)
                return Outcome::Activated;
            listen();
            return Outcome::First;
        }
        // The guard and a second look only for a lock that looks left over, not at every try while a live
        // holder starts.
        const Holder holder = lockHolder();
        if (isLeftover(holder) && removeLeftover())
            continue;
        if (holder.known && isRunning(holder.pid)) {
            const Asked asked = ask(request, limits.answer);
            if (asked == Asked::Answered)
                return Outcome::Activated;
            if (asked == Asked::Silent)
                break;
            // Not listening yet: it has just taken the lock.
        }
        if (holderDeadline.hasExpired())
            break;
        std::this_thread::sleep_for(50ms);
    }
    m_refusal = QStringLiteral("Программа уже запущена из этой папки");
    return Outcome::NoAnswer;
}

// The lock's name, or that of the guard QLockFile takes while it removes a stale lock, when it is held by
// something other than a regular file: QLockFile would read a FIFO for ever and take a folder or a link for
// a lock that is held.
QString SingleInstance::inTheWay() const
{
    const QString lock = m_lock.fileName();
    for (const QString &path : {lock, lock + QStringLiteral(".rmlock")}) {
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISREG(st.st_mode))
            return path;
    }
    return {};
}

// A lock that QLockFile does not take over by itself: one from another machine (a folder carried over on a
// stick) or one left empty. The system's lock on the file, which its holder takes before it writes a byte,
// says whether anyone holds it; the guard is the one QLockFile takes, so that two starts never remove the
// lock that a third has just made.
bool SingleInstance::removeLeftover()
{
    QLockFile guard(m_lock.fileName() + QStringLiteral(".rmlock"));
    return guard.tryLock(0) && inTheWay().isEmpty() && isLeftover(lockHolder()) && m_lock.removeStaleLockFile();
}

SingleInstance::Holder SingleInstance::lockHolder() const
{
    Holder holder;
    QString application;
    holder.known = m_lock.getLockInfo(&holder.pid, &holder.host, &application);
    return holder;
}

bool SingleInstance::isLeftover(const Holder &holder) const
{
    if (holder.known)
        return holder.host != QSysInfo::machineHostName() || !isRunning(holder.pid);
    // Empty or unreadable: only for an instant is a lock that is being made empty and not yet held.
    const QFileInfo info(m_lock.fileName());
    return info.exists() && std::abs(info.lastModified().msecsTo(QDateTime::currentDateTime())) > 1000;
}

SingleInstance::Asked SingleInstance::ask(Request request, std::chrono::milliseconds limit)
{
    if (m_serverName.isEmpty())
        return Asked::Silent;
    const QDeadlineTimer deadline(limit);
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (!socket.waitForConnected(millisecondsLeft(deadline)))
        return Asked::NotListening;
    if (!isThisUser(socket.socketDescriptor()))
        return Asked::Silent;
    const QByteArrayView line = lineOf(request);
    socket.write(line.data(), line.size());
    if (!socket.waitForBytesWritten(millisecondsLeft(deadline)))
        return Asked::Silent;
    QByteArray answer;
    while (!answer.contains('\n') && answer.size() < kLongest) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(millisecondsLeft(deadline)))
            return Asked::Silent;
        answer += socket.read(kLongest - answer.size());
    }
    return answer == kAnswer ? Asked::Answered : Asked::Silent;
}

void SingleInstance::listen()
{
    // Without a folder of the user's own there is no socket: a later start says the program runs.
    if (m_serverName.isEmpty() || m_server)
        return;
    // The folder keeps everyone else out; socket options would only make Qt bind at a longer path first.
    m_server = new QLocalServer;
    m_server->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_server, &QObject::deleteLater);
    const auto deliverHere = [this](Request request) {
        QMetaObject::invokeMethod(
            this, [this, request] { deliver(request); }, Qt::QueuedConnection);
    };
    connect(m_server, &QLocalServer::newConnection, m_server, [server = m_server, deliverHere] {
        while (QLocalSocket *socket = server->nextPendingConnection())
            serve(socket, deliverHere);
    });
    m_thread.start();
    QMetaObject::invokeMethod(
        m_server,
        [server = m_server, name = m_serverName] {
            // Holding the lock, a socket left by a program that was killed is ours to remove.
            if (!server->listen(name) && QLocalServer::removeServer(name))
                server->listen(name);
        },
        Qt::BlockingQueuedConnection);
}

void SingleInstance::deliver(Request request)
{
    switch (request) {
    case Request::Raise: emit raiseRequested(); break;
    case Request::Profile:
        emit raiseRequested();
        emit profileRequested();
        break;
    }
}
