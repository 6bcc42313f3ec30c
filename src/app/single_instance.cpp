#include "app/single_instance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QStandardPaths>

namespace {

constexpr char kRequest[] = "raise\n";
constexpr char kAnswer[] = "ok\n";

} // namespace

SingleInstance::SingleInstance(const QString &programFolder, QObject *parent)
    : QObject(parent), m_folder(programFolder), m_lock(lockFilePath(programFolder))
{
    // A lock is stale only when the program that took it is gone, never because it is old.
    m_lock.setStaleLockTime(0);
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server.nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
                if (!socket->canReadLine())
                    return;
                if (socket->readLine(64) == kRequest) {
                    emit activationRequested();
                    socket->write(kAnswer);
                }
                socket->disconnectFromServer();
            });
        }
    });
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::lockFilePath(const QString &programFolder)
{
    return QDir(programFolder).filePath(QStringLiteral(".zarnet-vesko.lock"));
}

QString SingleInstance::serverName(const QString &programFolder)
{
    // One folder reached by two paths (a link) is still one folder.
    const QString canonical = QFileInfo(programFolder).canonicalFilePath();
    const QByteArray id =
        QCryptographicHash::hash((canonical.isEmpty() ? programFolder : canonical).toUtf8(), QCryptographicHash::Sha256)
            .toHex()
            .left(24);
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    const QString name = QStringLiteral("zarnet-vesko-") + QString::fromLatin1(id);
    return runtime.isEmpty() ? name : QDir(runtime).filePath(name);
}

SingleInstance::Outcome SingleInstance::start(std::chrono::milliseconds answerLimit)
{
    if (takeLock()) {
        listen();
        return Outcome::First;
    }
    if (m_lock.error() == QLockFile::LockFailedError)
        return askTheRunningOne(answerLimit) ? Outcome::Activated : Outcome::NoAnswer;
    // A folder that cannot hold a lock (read-only, say) cannot be written over either; still, a program
    // that runs from it is the one to show.
    if (askTheRunningOne(answerLimit))
        return Outcome::Activated;
    listen();
    return Outcome::First;
}

bool SingleInstance::takeLock()
{
    if (m_lock.tryLock(0))
        return true;
    // The holder keeps an OS lock on the file while it lives; once it is gone, by a crash or from another
    // machine (a folder carried over on a stick), or the file was left empty, the OS lock is free and
    // removeStaleLockFile takes the file away.
    return m_lock.error() == QLockFile::LockFailedError && m_lock.removeStaleLockFile() && m_lock.tryLock(0);
}

bool SingleInstance::askTheRunningOne(std::chrono::milliseconds limit)
{
    const QDeadlineTimer deadline(limit);
    QLocalSocket socket;
    socket.connectToServer(serverName(m_folder));
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        return false;
    socket.write(kRequest);
    if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
        return false;
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(int(deadline.remainingTime())))
            return false;
    }
    return socket.readLine(64) == kAnswer;
}

void SingleInstance::listen()
{
    const QString name = serverName(m_folder);
    // Holding the lock, a socket left by a program that was killed is ours to remove.
    if (!m_server.listen(name) && QLocalServer::removeServer(name))
        m_server.listen(name);
}
