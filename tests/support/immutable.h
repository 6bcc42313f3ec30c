#pragma once

#include <QFile>
#include <QProcess>
#include <QString>
#include <QTest>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

// The immutable attribute (chattr +i): even root can then neither create, rename nor replace anything
// there, where permissions would not stop him.
inline bool setImmutable(const QString &path, bool on)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        ok = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}

// Holds a path immutable until it goes, so that a failed check still leaves a folder that can be removed.
class Immutable {
public:
    explicit Immutable(const QString &path) : m_path(path), m_on(setImmutable(path, true)) {}
    ~Immutable() { lift(); }
    Immutable(const Immutable &) = delete;
    Immutable &operator=(const Immutable &) = delete;
    bool isOn() const { return m_on; }
    bool lift()
    {
        if (m_on)
            m_on = !setImmutable(m_path, false);
        return !m_on;
    }

private:
    QString m_path;
    bool m_on;
};

// A program told to end while `locked` holds its folder: waits for it, then lifts the lock whatever came, so
// that the folder can go (a program still running is killed). It ended of itself, normally, with 0.
inline void checkEndsWithZeroWhileLocked(QProcess &program, Immutable &locked)
{
    const bool ended = program.waitForFinished(20000);
    QVERIFY(locked.lift());
    if (!ended)
        program.kill();
    QVERIFY2(ended, "the program did not end");
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
}
