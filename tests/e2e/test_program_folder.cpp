// Where the real program keeps its files: the --folder it is given, an unpacked copy that holds its own
// vesko.ini or web.dat, or else the per-user data folder; an installed program touches nothing beside it.
#include "files.h"
#include "immutable.h"
#include "program_process.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

const QString kProgram = QStringLiteral(VESKO_PROGRAM);

// What a participant may keep beside the program; vesko.ini names level 2, so Level2.htm shows it was read.
const QMap<QString, QByteArray> kBeside = {
    {u"vesko.ini"_s, "[profile]\nlevel=2\ncurator_email=c@example.org\ncredential=0A1B\n"},
    {u"web.dat"_s, "\"100000000001\",1\r\n\"100000000002\",3\r\n"},
    {u"Level1.htm"_s, "<p>a page of the participant's own</p>"},
    {u"notes.txt"_s, "mine"},
};

enum Lands { InRequested, BesideProgram, InDataFolder };

// Every entry under a folder with its bytes, and the folder's own time of change: a file made and removed
// again (a write probe, say) leaves that time changed.
QMap<QString, QByteArray> snapshot(const QString &folder)
{
    QMap<QString, QByteArray> entries;
    entries.insert(u"."_s, QFileInfo(folder).lastModified().toString(Qt::ISODateWithMs).toLatin1());
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        entries.insert(QDir(folder).relativeFilePath(path), it.fileInfo().isDir() ? "<folder>" : readFile(path));
    }
    return entries;
}

QStringList pages(const QString &folder)
{
    return QDir(folder).entryList({u"*.htm"_s}, QDir::Files);
}

} // namespace

class TestProgramFolder : public QObject {
    Q_OBJECT
private slots:
    void filesLandByTheRule_data()
    {
        QTest::addColumn<QStringList>("beside"); // files put beside the executable, from kBeside
        QTest::addColumn<bool>("requested");     // --folder DIR, which holds a vesko.ini of level 3
        QTest::addColumn<bool>("readOnly");      // the executable's folder cannot be written
        QTest::addColumn<int>("lands");
        QTest::addColumn<QString>("page");

        QTest::newRow("--folder wins over a copy of its own")
            << QStringList{u"vesko.ini"_s, u"web.dat"_s} << true << false << int(InRequested) << u"Level3.htm"_s;
        QTest::newRow("vesko.ini beside: an unpacked copy")
            << QStringList{u"vesko.ini"_s, u"notes.txt"_s} << false << false << int(BesideProgram) << u"Level2.htm"_s;
        QTest::newRow("web.dat beside: an unpacked copy")
            << QStringList{u"web.dat"_s} << false << false << int(BesideProgram) << u"Level0.htm"_s;
        // As in /usr/bin: not the program's folder, and its *.htm are not the program's to delete.
        QTest::newRow("neither: an installed program")
            << QStringList{u"Level1.htm"_s, u"notes.txt"_s} << false << false << int(InDataFolder) << u"Level0.htm"_s;
        QTest::newRow("a copy of its own that cannot be written")
            << QStringList{u"vesko.ini"_s, u"web.dat"_s} << false << true << int(InDataFolder) << u"Level0.htm"_s;
    }
    void filesLandByTheRule()
    {
        QFETCH(QStringList, beside);
        QFETCH(bool, requested);
        QFETCH(bool, readOnly);
        QFETCH(int, lands);
        QFETCH(QString, page);

        QTemporaryDir root;
        const QDir dir(root.path());
        const QString program = dir.filePath(u"copy"_s);
        const QString requestedFolder = dir.filePath(u"chosen/folder"_s);
        const QString data = dataFolderUnder(root.path());
        QVERIFY(dir.mkpath(program));
        QVERIFY(QFile::copy(kProgram, QDir(program).filePath(u"zarnet-vesko"_s)));
        for (const QString &name : beside)
            QVERIFY(writeFile(QDir(program).filePath(name), kBeside.value(name)));
        QStringList arguments;
        if (requested) {
            QVERIFY(dir.mkpath(requestedFolder));
            QVERIFY(writeFile(QDir(requestedFolder).filePath(u"vesko.ini"_s), "[profile]\nlevel=3\n"));
            arguments << u"--folder"_s << requestedFolder;
        }

        std::optional<Immutable> locked;
        auto writable = qScopeGuard(
            [&] { QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); });
        if (readOnly) {
            if (geteuid() == 0) { // permissions do not stop root
                locked.emplace(program);
                if (!locked->isOn())
                    QSKIP("this file system has no immutable attribute");
            } else {
                QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner));
            }
        }
        const QMap<QString, QByteArray> before = snapshot(program);

        QProcess p;
        QProcessEnvironment env = programEnvironment(root.path());
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        p.setProcessEnvironment(env);
        p.start(QDir(program).filePath(u"zarnet-vesko"_s), arguments);
        QVERIFY(p.waitForStarted());
        const QString expected = lands == InRequested ? requestedFolder : lands == BesideProgram ? program : data;
        // The page is written before the window shows; a program that has ended writes nothing more.
        (void)QTest::qWaitFor(
            [&] { return QFile::exists(QDir(expected).filePath(page)) || p.state() == QProcess::NotRunning; }, 10000);
        QVERIFY2(p.state() == QProcess::Running, p.readAllStandardError().constData());
        p.terminate();
        QVERIFY(p.waitForFinished(10000));

        QCOMPARE(pages(expected), QStringList{page});
        QMap<QString, QByteArray> after = snapshot(program);
        if (lands == BesideProgram) {
            QVERIFY(!after.take(page).isEmpty());
            after.remove(u"."_s); // the page was written there
            QMap<QString, QByteArray> unchanged = before;
            unchanged.remove(u"."_s);
            QCOMPARE(after, unchanged);
        } else {
            QCOMPARE(after, before); // not a byte, not a file made and removed again
        }
        if (lands != InDataFolder)
            QVERIFY(!QFileInfo::exists(data));
        if (lands != InRequested && requested)
            QCOMPARE(pages(requestedFolder), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestProgramFolder)
#include "test_program_folder.moc"
