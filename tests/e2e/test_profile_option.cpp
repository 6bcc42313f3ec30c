// zarnet-vesko --profile, as the desktop action "Профиль участника" starts it, given to a program already
// running in that folder: it opens the profile window there and ends. The desktop entry passes
// desktop-file-validate with the action.
#include "files.h"
#include "program_process.h"
#include "xdotool.h"
#include "xvfb.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString kProgram = QStringLiteral(VESKO_PROGRAM);
const QString kDesktopEntry = QStringLiteral(VESKO_DESKTOP_ENTRY);
const QString kProfile = u"^Профиль участника$"_s;

// The Exec line of a group of the desktop entry, split at its blanks.
QStringList execOf(const QByteArray &entry, const QByteArray &group)
{
    bool inGroup = false;
    for (const QByteArray &line : entry.split('\n')) {
        if (line.startsWith('['))
            inGroup = line == '[' + group + ']';
        else if (inGroup && line.startsWith("Exec="))
            return QString::fromUtf8(line.mid(5)).split(u' ', Qt::SkipEmptyParts);
    }
    return {};
}

} // namespace

class TestProfileOption : public QObject {
    Q_OBJECT
private slots:
    void theDesktopEntryIsValidWithItsAction()
    {
        if (QStandardPaths::findExecutable(u"desktop-file-validate"_s).isEmpty())
            QSKIP("needs desktop-file-validate (desktop-file-utils; make test installs it)");
        QProcess validate;
        validate.start(u"desktop-file-validate"_s, {kDesktopEntry});
        QVERIFY(validate.waitForFinished(10000));
        QCOMPARE(validate.exitCode(), 0);
        QCOMPARE(validate.readAllStandardOutput() + validate.readAllStandardError(), QByteArray());
        const QByteArray entry = readFile(kDesktopEntry);
        QVERIFY(entry.contains("\nActions=profile;\n"));
        QVERIFY(entry.contains("\n[Desktop Action profile]\nName=Participant profile\nName[ru]=Профиль участника\n"
                               "Exec=zarnet-vesko --profile\n"));
    }

    void theActionOpensTheProfileInTheRunningProgram()
    {
        if (!Xvfb::available() || !Xdotool::available())
            QSKIP("needs Xvfb and xdotool (make test installs them)");
        const Xvfb x;
        QVERIFY(!x.display().isEmpty());

        // As started from the menu: no --folder, so the per-user data folder, which already has a profile.
        QTemporaryDir root;
        QProcessEnvironment env = programEnvironment(root.path());
        x.showProgramOn(env);
        const QString folder = dataFolderUnder(root.path());
        QVERIFY(QDir().mkpath(folder));
        const QByteArray ini = "[site]\nbase=http://127.0.0.1:9\n[profile]\nlevel=2\ncredential=0A1B\n";
        QVERIFY(writeIni(folder, ini));

        QProcess running;
        running.setProcessEnvironment(env);
        running.start(kProgram, {});
        QVERIFY(running.waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(
            Xdotool::shownWindowsOf(running.processId(), u"^Zarnet Vesko - "_s, x.display()).size(), 1, 10000);
        QCOMPARE(Xdotool::shownWindows(kProfile, x.display()), QStringList());

        const QStringList action = execOf(readFile(kDesktopEntry), "Desktop Action profile");
        QCOMPARE(action.value(0), u"zarnet-vesko"_s);
        QProcess later;
        later.setProcessEnvironment(env);
        later.start(kProgram, action.mid(1));
        QVERIFY(later.waitForFinished(10000));
        QCOMPARE(later.exitCode(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(Xdotool::shownWindowsOf(running.processId(), kProfile, x.display()).size(), 1, 10000);
        QCOMPARE(running.state(), QProcess::Running);

        // It is the running program's own window: Escape closes it and leaves the file as it was.
        QVERIFY(Xdotool::focusWindowOf(running.processId(), kProfile, x.display()));
        Xdotool::key(u"Escape"_s, x.display());
        QTRY_COMPARE_WITH_TIMEOUT(Xdotool::shownWindows(kProfile, x.display()), QStringList(), 10000);
        QCOMPARE(readFile(QDir(folder).filePath(u"vesko.ini"_s)), ini);
        running.terminate();
        QVERIFY(running.waitForFinished(10000));
        QCOMPARE(running.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(TestProfileOption)
#include "test_profile_option.moc"
