#include "files.h"
#include "platform/atomic_write.h"
#include "platform/regular_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using RegularFile::Status;

Q_DECLARE_METATYPE(RegularFile::Status)

namespace {

constexpr qint64 kCap = 1000;

// What can sit at a path, made in the folder as `name`.
enum class Thing { Nothing, Bytes, Folder, Fifo, Socket, LinkToDevZero, LinkToFile, DanglingLink, LinkToProcStatus };

} // namespace

Q_DECLARE_METATYPE(Thing)

namespace {

bool make(const QDir &dir, Thing thing, const QByteArray &bytes)
{
    const QString path = dir.filePath(u"f"_s);
    const QByteArray name = QFile::encodeName(path);
    switch (thing) {
    case Thing::Nothing: return true;
    case Thing::Bytes: return writeFile(path, bytes);
    case Thing::Folder: return dir.mkdir(u"f"_s);
    case Thing::Fifo: return mkfifo(name.constData(), 0600) == 0;
    case Thing::Socket: {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (size_t(name.size()) >= sizeof address.sun_path)
            return false;
        std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        const bool bound = fd >= 0 && bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
        if (fd >= 0)
            close(fd); // the socket file stays
        return bound;
    }
    case Thing::LinkToDevZero: return QFile::link(u"/dev/zero"_s, path);
    case Thing::LinkToFile: return writeFile(dir.filePath(u"target"_s), bytes) && QFile::link(u"target"_s, path);
    case Thing::DanglingLink: return QFile::link(u"gone"_s, path);
    case Thing::LinkToProcStatus: return QFile::link(u"/proc/self/status"_s, path);
    }
    return false;
}

mode_t modeOf(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

} // namespace

class TestPlatformFiles : public QObject {
    Q_OBJECT
private slots:
    void readOnlyARegularFile_data()
    {
        QTest::addColumn<Thing>("thing");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Status>("status");
        QTest::addColumn<QByteArray>("read");
        const QByteArray some = "\"1\",1\r\n\x00\xff"_ba;
        QTest::newRow("nothing there") << Thing::Nothing << QByteArray() << Status::Missing << QByteArray();
        QTest::newRow("empty file") << Thing::Bytes << QByteArray() << Status::Read << QByteArray();
        QTest::newRow("some bytes") << Thing::Bytes << some << Status::Read << some;
        QTest::newRow("exactly the cap") << Thing::Bytes << QByteArray(kCap, 'x') << Status::Read
                                         << QByteArray(kCap, 'x');
        QTest::newRow("one byte over the cap")
            << Thing::Bytes << QByteArray(kCap + 1, 'x') << Status::TooLarge << QByteArray();
        QTest::newRow("folder") << Thing::Folder << QByteArray() << Status::NotRegular << QByteArray();
        QTest::newRow("FIFO without a writer") << Thing::Fifo << QByteArray() << Status::NotRegular << QByteArray();
        QTest::newRow("socket") << Thing::Socket << QByteArray() << Status::NotRegular << QByteArray();
        QTest::newRow("link to /dev/zero")
            << Thing::LinkToDevZero << QByteArray() << Status::NotRegular << QByteArray();
        QTest::newRow("link to a file") << Thing::LinkToFile << some << Status::Read << some;
        QTest::newRow("link to nothing") << Thing::DanglingLink << QByteArray() << Status::Missing << QByteArray();
    }
    void readOnlyARegularFile()
    {
        QFETCH(Thing, thing);
        QFETCH(QByteArray, bytes);
        QFETCH(Status, status);
        QFETCH(QByteArray, read);
        QTemporaryDir dir;
        QVERIFY(make(QDir(dir.path()), thing, bytes));
        const RegularFile::Contents contents = RegularFile::read(dir.filePath(u"f"_s), kCap);
        QCOMPARE(contents.status, status);
        QCOMPARE(contents.bytes, read);
    }

    // A file that reports a size of 0 and holds more: read to its end, and the cap still holds.
    void sizeIsWhatIsReadNotWhatIsReported()
    {
        QTemporaryDir dir;
        QVERIFY(make(QDir(dir.path()), Thing::LinkToProcStatus, {}));
        const QString path = dir.filePath(u"f"_s);
        QCOMPARE(QFileInfo(path).size(), 0);
        const RegularFile::Contents whole = RegularFile::read(path, kCap * 1000);
        QCOMPARE(whole.status, Status::Read);
        QVERIFY2(whole.bytes.startsWith("Name:") && whole.bytes.size() > 100, whole.bytes.left(40).constData());
        QCOMPARE(RegularFile::read(path, 16).status, Status::TooLarge);
    }

    // /proc/self/mem is a regular file whose read fails (EIO at its start), as a damaged disk's would.
    void readError()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"f"_s);
        QVERIFY(QFile::link(u"/proc/self/mem"_s, path));
        const RegularFile::Contents contents = RegularFile::read(path, kCap);
        QCOMPARE(contents.status, Status::Unreadable);
        QVERIFY(contents.bytes.isEmpty());
    }

    // A file that is created gets the permissions asked for, whatever the umask; one that exists keeps its
    // own; through a link the target is replaced and the link stays.
    void replaceWholeFile_data()
    {
        QTest::addColumn<QString>("before"); // "none", "file 0640" or "link to a 0640 file"
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("mode");
        QTest::newRow("new, owner only") << u"none"_s << 0600 << 0600;
        QTest::newRow("new, readable by all") << u"none"_s << 0644 << 0644;
        QTest::newRow("existing keeps its mode") << u"file 0640"_s << 0600 << 0640;
        QTest::newRow("through a link") << u"link to a 0640 file"_s << 0600 << 0640;
    }
    void replaceWholeFile()
    {
        QFETCH(QString, before);
        QFETCH(int, asked);
        QFETCH(int, mode);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"f"_s);
        const QString target = before.startsWith(u"link") ? dir.filePath(u"target"_s) : path;
        if (before != u"none") {
            QVERIFY(writeFile(target, "old"));
            QVERIFY(::chmod(QFile::encodeName(target).constData(), 0640) == 0);
            if (target != path)
                QVERIFY(QFile::link(u"target"_s, path));
        }
        const QFileDevice::Permissions permissions =
            asked == 0600
                ? QFileDevice::ReadOwner | QFileDevice::WriteOwner
                : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
        const mode_t oldMask = ::umask(0);
        const auto restore = qScopeGuard([oldMask] { ::umask(oldMask); });
        QVERIFY(AtomicWrite::replace(path, "new\r\n", permissions));
        QCOMPARE(readFile(target), QByteArray("new\r\n"));
        QCOMPARE(modeOf(target), mode_t(mode));
        QCOMPARE(QFileInfo(path).isSymLink(), target != path);
        QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden).size(),
                 target != path ? 2 : 1);
    }

    void replaceRefusedLeavesWhatWasThere()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"f"_s);
        QVERIFY(QDir(dir.path()).mkdir(u"f"_s));
        QVERIFY(!AtomicWrite::replace(path, "new", QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QVERIFY(QFileInfo(path).isDir());
        QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
                 QStringList{u"f"_s});
    }
};

QTEST_GUILESS_MAIN(TestPlatformFiles)
#include "test_platform_files.moc"
