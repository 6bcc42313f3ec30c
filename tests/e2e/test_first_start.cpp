// The first start of the real program in a folder without vesko.ini, on an X display of its own, typed into
// as a participant types (xdotool): the profile window comes before any request reaches a site, and the
// first news comes from the site typed there.
#include "files.h"
#include "http_test_server.h"
#include "xdotool.h"
#include "xvfb.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString kProgram = QStringLiteral(VESKO_PROGRAM);
const QString kProfile = u"^Профиль участника$"_s;

} // namespace

class TestFirstStart : public QObject {
    Q_OBJECT
private slots:
    void theProfileComesBeforeTheNews()
    {
        if (!Xvfb::available() || !Xdotool::available())
            QSKIP("needs Xvfb and xdotool (make test installs them)");
        const Xvfb x;
        QVERIFY(!x.display().isEmpty());
        HttpTestServer given, typed;
        given.setReply("/news.txt", {QByteArray("okНовость;http://127.0.0.1/")});
        typed.setReply("/news.txt", {QByteArray("okНовость;http://127.0.0.1/")});

        QTemporaryDir dir;
        QProcess program;
        program.setProcessEnvironment(x.programEnvironment());
        program.start(kProgram, {u"--folder"_s, dir.path(), u"--site"_s, given.base()});
        QVERIFY(program.waitForStarted());

        QTRY_COMPARE_WITH_TIMEOUT(Xdotool::shownWindowsOf(program.processId(), kProfile, x.display()).size(), 1, 10000);
        QCOMPARE(Xdotool::shownWindowsOf(program.processId(), u"^Zarnet Vesko - "_s, x.display()).size(), 1);
        // Longer than the news timer's second: the news waits for the window.
        QTest::qWait(1500);
        QCOMPARE(given.requests("/news.txt"), 0);
        QCOMPARE(typed.requests("/news.txt"), 0);

        // The address is selected: typing replaces it. Then level, e-mail, credential, and Enter.
        QVERIFY(Xdotool::focusWindowOf(program.processId(), kProfile, x.display()));
        Xdotool::type(typed.base(), x.display());
        for (const QString &key : {u"Tab"_s, u"Down"_s, u"Tab"_s, u"Tab"_s})
            Xdotool::key(key, x.display());
        Xdotool::type(u"beef"_s, x.display());
        Xdotool::key(u"Return"_s, x.display());
        QTRY_COMPARE_WITH_TIMEOUT(typed.requests("/news.txt"), 1, 10000);
        QCOMPARE(given.requests("/news.txt"), 0);
        const QString ini = dir.filePath(u"vesko.ini"_s);
        QCOMPARE(readFile(ini),
                 "[site]\nbase=" + typed.base().toUtf8() + "\n[profile]\nlevel=1\ncurator_email=\ncredential=BEEF\n");
        QCOMPARE(permissionsOf(ini), mode_t(0600));
        QCOMPARE(Xdotool::shownWindows(kProfile, x.display()), QStringList());

        program.terminate();
        QVERIFY(program.waitForFinished(10000));
        QCOMPARE(program.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(TestFirstStart)
#include "test_first_start.moc"
