// Ten starts of the real program on one folder in the same instant, as an impatient double-click gives:
// one window, and every other start ends with 0, showing nothing. Once on a fresh folder, once on the lock
// and socket that a killed program left.
#include "lock_holder.h"
#include "program_process.h"
#include "xdotool.h"
#include "xvfb.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

#include <csignal>

using namespace Qt::StringLiterals;

namespace {

const QString kProgram = QStringLiteral(VESKO_PROGRAM);
constexpr int kStarts = 10;

} // namespace

class TestSimultaneousStarts : public QObject {
    Q_OBJECT
private slots:
    void tenStartsAtOnceShowOneWindow()
    {
        if (!Xvfb::available() || !Xdotool::available())
            QSKIP("needs Xvfb and xdotool (Debian xvfb, xdotool)");
        const Xvfb x;
        QVERIFY(!x.display().isEmpty());
        QTemporaryDir home, dir;
        QProcessEnvironment env = programEnvironment(home.path());
        x.showOn(env);

        for (const char *round : {"a fresh folder", "after a killed program"}) {
            std::vector<std::unique_ptr<QProcess>> starts;
            for (int i = 0; i < kStarts; ++i) {
                starts.push_back(std::make_unique<QProcess>());
                starts.back()->setProcessEnvironment(env);
                starts.back()->start(kProgram, {u"--folder"_s, dir.path(), u"--site"_s, u"http://127.0.0.1:9"_s});
            }
            const auto running = [&] {
                QList<QProcess *> left;
                for (const auto &p : starts) {
                    if (p->state() != QProcess::NotRunning)
                        left << p.get();
                }
                return left;
            };
            // A later start waits for the first one to listen (5 s at most), then ends.
            QTRY_VERIFY2_WITH_TIMEOUT(running().size() <= 1, round, 8000);
            QCOMPARE(running().size(), 1);
            QProcess *first = running().first();
            for (const auto &p : starts) {
                if (p.get() == first)
                    continue;
                QVERIFY2(p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0,
                         qPrintable(u"%1: exit %2, %3"_s.arg(QString::fromLatin1(round))
                                        .arg(p->exitCode())
                                        .arg(QString::fromLocal8Bit(p->readAllStandardError()))));
            }
            QCOMPARE(lockHolder(dir.path()), first->processId());
            QTRY_COMPARE_WITH_TIMEOUT(Xdotool::shownWindows(u"^Zarnet Vesko - "_s, x.display()).size(), 1, 20000);
            QCOMPARE(Xdotool::shownWindows(u"^Ошибка!!!$"_s, x.display()), QStringList());

            // Killed, it leaves its lock and its socket behind for the next round.
            ::kill(pid_t(first->processId()), SIGKILL);
            QVERIFY(first->waitForFinished(5000));
            QTRY_COMPARE_WITH_TIMEOUT(Xdotool::shownWindows(u"^Zarnet Vesko - "_s, x.display()), QStringList(), 5000);
        }
    }
};

QTEST_GUILESS_MAIN(TestSimultaneousStarts)
#include "test_simultaneous_starts.moc"
