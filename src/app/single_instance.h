#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>
#include <QThread>

#include <chrono>

class QLocalServer;

// One program per program folder. The first start on a folder holds the folder's lock and listens; a later
// start on the same folder asks the running program for something (to bring its window to the front) and
// ends, so that two programs never write one web.dat over each other. A lock left by a program that was
// killed or crashed is taken over; anything else in the lock's place is refused, never waited on.
//
// A request is one word on a line over a local socket in a folder that only the user can enter; both ends
// drop a peer of another user. The running program answers "ok" from a thread of its own, so a start that
// is still building its window answers at once; the request itself reaches the window thread as a signal.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // What a later start asks of the running program. Each has its word (single_instance.cpp) and its
    // signal below.
    enum class Request {
        Raise,   // bring the window to the front
        Profile, // that, and open the window "Профиль участника" there
    };

    enum class Outcome {
        First,        // this start runs the program
        Activated,    // the running program has done what was asked
        NoAnswer,     // a program holds the folder but does not answer
        LockInTheWay, // a link, folder, FIFO or the like has the lock's name
    };

    struct Limits {
        std::chrono::milliseconds answer = std::chrono::seconds(2); // for the running program's answer
        // For a program that has just taken the lock to start listening: ten starts at one click come
        // in the same instant.
        std::chrono::milliseconds holderStart = std::chrono::seconds(5);
    };

    explicit SingleInstance(const QString &programFolder, QObject *parent = nullptr);
    ~SingleInstance() override;

    Outcome start(Request request = Request::Raise);
    Outcome start(Request request, Limits limits);

    // What the start says to the participant after NoAnswer or LockInTheWay.
    QString refusal() const { return m_refusal; }

    static QString lockFilePath(const QString &programFolder);
    // The local socket of the program of that folder, named after the folder, in socketFolder(); empty when
    // there is no such folder.
    static QString serverName(const QString &programFolder);
    // $XDG_RUNTIME_DIR, or else a folder of the program's own in the temporary folder; either only when it
    // is a folder (not a link) of this user's with no access for anyone else. Empty when there is none.
    static QString socketFolder();

signals:
    void raiseRequested();
    // After raiseRequested.
    void profileRequested();

private:
    enum class Asked { Answered, NotListening, Silent };

    // What the lock file says of the program that holds it.
    struct Holder {
        bool known = false; // the file names a process
        qint64 pid = 0;
        QString host;
    };

    QString inTheWay() const;
    bool removeLeftover();
    Holder lockHolder() const;
    bool isLeftover(const Holder &holder) const;
    Asked ask(Request request, std::chrono::milliseconds limit);
    void listen();
    void deliver(Request request);

    QString m_serverName; // found once, as a later start that waits asks many times; empty without a socket
    QLockFile m_lock;
    QString m_refusal;
    QThread m_thread;
    QLocalServer *m_server = nullptr; // lives in m_thread
};
