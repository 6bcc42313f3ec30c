#include "files.h"
#include "platform/atomic_write.h"
#include "platform/own_file.h"
#include "platform/regular_file.h"
#include "platform/state_folder.h"
#include "watchdog.h"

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

// What sits at a program file's name when it is written: own/ is the program folder, away/ another one.
enum class AtName {
    Nothing,
    File,
    LinkToFileInside,
    LinkIntoSubfolder,
    ChainOfLinksInside,
    LinkOutAndBackIn,
    LinkToFileOutside,
    LinkToFolderInside,
    DanglingLink,
    LinkLoop,
    LinkToDevNull,
    Fifo,
    Folder,
};

} // namespace

Q_DECLARE_METATYPE(Thing)
Q_DECLARE_METATYPE(AtName)
Q_DECLARE_METATYPE(OwnFile::Kind)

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

// own/ holds mine.dat ("mine") and sub/deep.dat ("deep"), away/ holds theirs.dat ("theirs"); then `name`
// in own/ becomes what is asked.
bool makeAt(const QDir &root, AtName what)
{
    const QDir own(root.filePath(u"own"_s));
    const QString name = own.filePath(u"name"_s);
    if (!root.mkpath(u"own/sub"_s) || !root.mkpath(u"away"_s) || !writeFile(own.filePath(u"mine.dat"_s), "mine") ||
        !writeFile(own.filePath(u"sub/deep.dat"_s), "deep") ||
        !writeFile(root.filePath(u"away/theirs.dat"_s), "theirs"))
        return false;
    switch (what) {
    case AtName::Nothing: return true;
    case AtName::File: return writeFile(name, "file");
    case AtName::LinkToFileInside: return QFile::link(u"mine.dat"_s, name);
    case AtName::LinkIntoSubfolder: return QFile::link(u"sub/deep.dat"_s, name);
    case AtName::ChainOfLinksInside:
        return QFile::link(u"deep.dat"_s, own.filePath(u"sub/hop"_s)) && QFile::link(u"sub/hop"_s, name);
    case AtName::LinkOutAndBackIn:
        return QFile::link(u"../own/mine.dat"_s, root.filePath(u"away/back"_s)) && QFile::link(u"../away/back"_s, name);
    case AtName::LinkToFileOutside: return QFile::link(u"../away/theirs.dat"_s, name);
    case AtName::LinkToFolderInside: return QFile::link(u"sub"_s, name);
    case AtName::DanglingLink: return QFile::link(u"gone.dat"_s, name);
    case AtName::LinkLoop: return QFile::link(u"name"_s, name);
    case AtName::LinkToDevNull: return QFile::link(u"/dev/null"_s, name);
    case AtName::Fifo: return mkfifo(QFile::encodeName(name).constData(), 0600) == 0;
    case AtName::Folder: return own.mkdir(u"name"_s);
    }
    return false;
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
        const Watchdog limit(std::chrono::seconds(5), "the read");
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
        QCOMPARE(permissionsOf(target), mode_t(mode));
        QCOMPARE(QFileInfo(path).isSymLink(), target != path);
        QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden).size(),
                 target != path ? 2 : 1);
    }

    // Which program files a write may follow, and what the write then does to the files on both sides of
    // the folder's edge.
    void ownFileWritesOnlyWhatIsTheProgramsOwn_data()
    {
        QTest::addColumn<AtName>("what");
        QTest::addColumn<OwnFile::Kind>("kind");
        QTest::addColumn<QString>("written"); // the file the write replaces, under the test's folder
        QTest::addColumn<QByteArray>("name"); // read through own/name afterwards
        QTest::addColumn<QByteArray>("mine");
        QTest::addColumn<QByteArray>("deep");
        QTest::addColumn<QByteArray>("theirs");
        using K = OwnFile::Kind;
        const QByteArray missing = "<missing>";
        QTest::newRow("nothing") << AtName::Nothing << K::Missing << u"own/name"_s << "new"_ba
                                 << "mine"_ba
                                 << "deep"_ba
                                 << "theirs"_ba;
        QTest::newRow("regular file") << AtName::File << K::Regular << u"own/name"_s << "new"_ba
                                      << "mine"_ba
                                      << "deep"_ba
                                      << "theirs"_ba;
        QTest::newRow("link to a file inside")
            << AtName::LinkToFileInside << K::LinkInside << u"own/mine.dat"_s << "new"_ba
            << "new"_ba
            << "deep"_ba
            << "theirs"_ba;
        QTest::newRow("link into a subfolder")
            << AtName::LinkIntoSubfolder << K::LinkInside << u"own/sub/deep.dat"_s << "new"_ba
            << "mine"_ba
            << "new"_ba
            << "theirs"_ba;
        QTest::newRow("chain of links inside")
            << AtName::ChainOfLinksInside << K::LinkInside << u"own/sub/deep.dat"_s << "new"_ba
            << "mine"_ba
            << "new"_ba
            << "theirs"_ba;
        QTest::newRow("out and back in") << AtName::LinkOutAndBackIn << K::LinkInside << u"own/mine.dat"_s << "new"_ba
                                         << "new"_ba
                                         << "deep"_ba
                                         << "theirs"_ba;
        QTest::newRow("link to a file outside") << AtName::LinkToFileOutside << K::Refused << QString() << "theirs"_ba
                                                << "mine"_ba
                                                << "deep"_ba
                                                << "theirs"_ba;
        QTest::newRow("link to a folder inside")
            << AtName::LinkToFolderInside << K::Refused << QString() << missing << "mine"_ba
            << "deep"_ba
            << "theirs"_ba;
        QTest::newRow("dangling link") << AtName::DanglingLink << K::Refused << QString() << missing << "mine"_ba
                                       << "deep"_ba
                                       << "theirs"_ba;
        QTest::newRow("link to itself") << AtName::LinkLoop << K::Refused << QString() << missing << "mine"_ba
                                        << "deep"_ba
                                        << "theirs"_ba;
        QTest::newRow("link to /dev/null")
            << AtName::LinkToDevNull << K::Refused << QString() << QByteArray() << "mine"_ba
            << "deep"_ba
            << "theirs"_ba;
        QTest::newRow("FIFO") << AtName::Fifo << K::Refused << QString() << QByteArray("<FIFO>") << "mine"_ba
                              << "deep"_ba
                              << "theirs"_ba;
        QTest::newRow("folder") << AtName::Folder << K::Refused << QString() << missing << "mine"_ba
                                << "deep"_ba
                                << "theirs"_ba;
    }
    void ownFileWritesOnlyWhatIsTheProgramsOwn()
    {
        QFETCH(AtName, what);
        QFETCH(OwnFile::Kind, kind);
        QFETCH(QString, written);
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, mine);
        QFETCH(QByteArray, deep);
        QFETCH(QByteArray, theirs);
        QTemporaryDir dir;
        const QDir root(dir.path());
        QVERIFY(makeAt(root, what));
        const QString own = root.filePath(u"own"_s);
        const QString path = root.filePath(u"own/name"_s);
        struct stat before {};
        QVERIFY(::lstat(QFile::encodeName(path).constData(), &before) == 0 || what == AtName::Nothing);

        const OwnFile::Target target = OwnFile::writeTarget(own, u"name"_s);
        QCOMPARE(target.kind, kind);
        QCOMPARE(target.path, written.isEmpty() ? QString() : root.filePath(written));
        QCOMPARE(OwnFile::replace(own, u"name"_s, "new", QFileDevice::ReadOwner | QFileDevice::WriteOwner),
                 kind != OwnFile::Kind::Refused);

        // A FIFO is never opened, so a read could not wait for a writer either.
        QCOMPARE(what == AtName::Fifo ? QByteArray("<FIFO>") : readFile(path), name);
        QCOMPARE(readFile(root.filePath(u"own/mine.dat"_s)), mine);
        QCOMPARE(readFile(root.filePath(u"own/sub/deep.dat"_s)), deep);
        QCOMPARE(readFile(root.filePath(u"away/theirs.dat"_s)), theirs);
        // A link stays a link, and nothing is ever made at a link's dead end.
        struct stat after {};
        if (what != AtName::Nothing) {
            QVERIFY(::lstat(QFile::encodeName(path).constData(), &after) == 0);
            QCOMPARE(after.st_mode & S_IFMT, before.st_mode & S_IFMT);
        }
        QVERIFY(!QFileInfo::exists(root.filePath(u"own/gone.dat"_s)));
        // No temporary file is left behind.
        QCOMPARE(QDir(own).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 (QStringList{u"mine.dat"_s, u"name"_s, u"sub"_s}));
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

    // A new file appears whole, with the permissions asked for whatever the umask, and never in the place of
    // anything already there: a name that is taken, by a file or a link, passes to the next name. No
    // temporary file stays behind.
    void createNewNeverReplaces()
    {
        QTemporaryDir dir;
        const mode_t oldMask = ::umask(0);
        const auto restore = qScopeGuard([oldMask] { ::umask(oldMask); });
        const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        const auto only = [](const QString &name) { return [name](int n) { return n == 1 ? name : QString(); }; };
        const QString path = dir.filePath(u"copy"_s);
        QCOMPARE(AtomicWrite::createNew(dir.path(), only(u"copy"_s), "first\r\n", ownerOnly), path);
        QCOMPARE(readFile(path), QByteArray("first\r\n"));
        QCOMPARE(permissionsOf(path), mode_t(0600));
        QCOMPARE(AtomicWrite::createNew(dir.path(), only(u"copy"_s), "second", ownerOnly), QString());
        QCOMPARE(readFile(path), QByteArray("first\r\n"));
        QVERIFY(QFile::link(u"gone"_s, dir.filePath(u"link"_s)));
        QCOMPARE(AtomicWrite::createNew(dir.path(), only(u"link"_s), "x", ownerOnly), QString());
        QVERIFY(!QFileInfo::exists(dir.filePath(u"gone"_s)));
        const auto names = [](int n) { return QStringList{u"copy"_s, u"link"_s, u"next"_s, QString()}.value(n - 1); };
        QCOMPARE(AtomicWrite::createNew(dir.path(), names, "third", ownerOnly), dir.filePath(u"next"_s));
        QCOMPARE(readFile(path), QByteArray("first\r\n"));
        QCOMPARE(readFile(dir.filePath(u"next"_s)), QByteArray("third"));
        QCOMPARE(permissionsOf(dir.filePath(u"next"_s)), mode_t(0600));
        QCOMPARE(AtomicWrite::createNew(dir.filePath(u"missing"_s), only(u"copy"_s), "x", ownerOnly), QString());
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 (QStringList{u"copy"_s, u"link"_s, u"next"_s}));
    }

    void ownSubfolderIsARealFolderOfTheOwner_data()
    {
        QTest::addColumn<QString>("there"); // "nothing", "folder", "file", "link to a folder"
        QTest::addColumn<bool>("own");
        QTest::addColumn<int>("mode");
        QTest::newRow("nothing: made 0700") << u"nothing"_s << true << 0700;
        QTest::newRow("a folder of his: kept as it is") << u"folder"_s << true << 0755;
        QTest::newRow("a file") << u"file"_s << false << 0;
        QTest::newRow("a link to a folder") << u"link to a folder"_s << false << 0;
    }
    void ownSubfolderIsARealFolderOfTheOwner()
    {
        QFETCH(QString, there);
        QFETCH(bool, own);
        QFETCH(int, mode);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"backups"_s);
        if (there == u"folder") {
            QVERIFY(QDir(dir.path()).mkdir(u"backups"_s));
            QVERIFY(::chmod(QFile::encodeName(path).constData(), 0755) == 0);
        } else if (there == u"file") {
            QVERIFY(writeFile(path, "his"));
        } else if (there == u"link to a folder") {
            QVERIFY(QDir(dir.path()).mkdir(u"elsewhere"_s));
            QVERIFY(QFile::link(u"elsewhere"_s, path));
        }
        const mode_t oldMask = ::umask(0);
        const auto restore = qScopeGuard([oldMask] { ::umask(oldMask); });
        QCOMPARE(OwnFile::ownSubfolder(dir.path(), u"backups"_s), own);
        if (own)
            QCOMPARE(permissionsOf(path), mode_t(mode));
        if (there == u"file")
            QCOMPARE(readFile(path), QByteArray("his"));
    }

    // $XDG_STATE_HOME when it is an absolute path, else ~/.local/state; then the program's own folder.
    void stateFolderFollowsXdg_data()
    {
        QTest::addColumn<QByteArray>("xdg"); // null: unset
        QTest::addColumn<QString>("under");  // "home" for ~/.local/state, else "xdg"
        QTest::newRow("set") << "/state/of/him"_ba << u"xdg"_s;
        QTest::newRow("unset") << QByteArray() << u"home"_s;
        QTest::newRow("empty") << ""_ba << u"home"_s;
        QTest::newRow("relative") << "state"_ba << u"home"_s;
    }
    void stateFolderFollowsXdg()
    {
        QFETCH(QByteArray, xdg);
        QFETCH(QString, under);
        QTemporaryDir dir;
        const QByteArray oldHome = qgetenv("HOME"), oldState = qgetenv("XDG_STATE_HOME");
        const bool hadState = qEnvironmentVariableIsSet("XDG_STATE_HOME");
        const auto restore = qScopeGuard([&] {
            qputenv("HOME", oldHome);
            if (hadState)
                qputenv("XDG_STATE_HOME", oldState);
            else
                qunsetenv("XDG_STATE_HOME");
        });
        qputenv("HOME", QFile::encodeName(dir.path()));
        if (xdg.isNull())
            qunsetenv("XDG_STATE_HOME");
        else
            qputenv("XDG_STATE_HOME", xdg);
        const QString expected =
            (under == u"xdg" ? QString::fromUtf8(xdg) : dir.path() + u"/.local/state"_s) + u"/Zarnet/zarnet-vesko"_s;
        QCOMPARE(StateFolder::path(), expected);
        if (under != u"home")
            return;
        // Made when first needed, each new folder on the way the user's alone.
        const mode_t oldMask = ::umask(0);
        const auto mask = qScopeGuard([oldMask] { ::umask(oldMask); });
        QCOMPARE(StateFolder::subfolder(u"rescue"_s), expected + u"/rescue"_s);
        for (const QString &made :
             {u"/.local"_s, u"/.local/state"_s, u"/.local/state/Zarnet"_s, u"/.local/state/Zarnet/zarnet-vesko"_s,
              u"/.local/state/Zarnet/zarnet-vesko/rescue"_s})
            QCOMPARE(permissionsOf(dir.path() + made), mode_t(0700));
    }
};

QTEST_GUILESS_MAIN(TestPlatformFiles)
#include "test_platform_files.moc"
