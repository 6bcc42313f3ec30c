#include "files.h"
#include "network/ledger.h"
#include "network/ledger_file.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <csignal>
#include <ctime>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// Enough kills to land in every part of a save; on a loaded machine the time budget ends the run first,
// and the fewest kills that still say something are required.
constexpr int kKills = 200;
constexpr int kFewestKills = 30;
constexpr auto kBudget = 6s;

QByteArray lines(qint64 first, int count)
{
    QByteArray out;
    for (qint64 i = first; i < first + count; ++i)
        out += '"' + QByteArray::number(i) + "\"," + QByteArray::number(i % 4 + 1) + "\r\n";
    return out;
}

// The old web.dat: entries, then a damaged rest that Load keeps aside and Save writes back. Large enough
// that a save takes a while to write.
const QByteArray kOldEntries = lines(100000000000, 1000);
const QByteArray kRest = "\"unfinished " + QByteArray(256 * 1024, '7');
const QByteArray kOld = kOldEntries + kRest;
// What the child adds before it saves.
constexpr qint64 kFirstAdded = 200000000000;
constexpr int kAdded = 500;
const QByteArray kNew = kOldEntries + lines(kFirstAdded, kAdded) + kRest;

// The child: loads the ledger, adds the entries, says "r" on the pipe, saves, then says "d" (or "f" for a
// failed save). It never returns.
[[noreturn]] void loadAddSave(const QString &folder, int pipe)
{
    Ledger ledger;
    LedgerFile::load(ledger, folder);
    for (qint64 i = kFirstAdded; i < kFirstAdded + kAdded; ++i)
        ledger.add(QString::number(i), qint16(i % 4 + 1));
    const char ready = 'r';
    if (write(pipe, &ready, 1) != 1)
        _exit(3);
    const char done = LedgerFile::save(ledger, folder) ? 'd' : 'f';
    if (write(pipe, &done, 1) != 1)
        _exit(3);
    _exit(0);
}

struct Outcome {
    bool started = false;                 // the child got as far as the save
    bool finished = false;                // its save returned
    bool saved = false;                   // ... and said it succeeded
    bool killed = false;                  // SIGKILL ended it
    std::chrono::nanoseconds saveTime{0}; // from "r" to "d", when it was not killed
};

// Runs the child; a negative delay lets it finish, any other kills it that long after it said "r".
Outcome run(const QString &folder, std::chrono::nanoseconds delay)
{
    Outcome o;
    int fds[2];
    if (pipe(fds) != 0)
        return o;
    const pid_t child = fork();
    if (child < 0)
        return o;
    if (child == 0) {
        close(fds[0]);
        loadAddSave(folder, fds[1]);
    }
    close(fds[1]);
    char c = 0;
    o.started = read(fds[0], &c, 1) == 1 && c == 'r';
    const auto start = std::chrono::steady_clock::now();
    if (delay.count() >= 0) {
        // A sleep, not a busy wait: on a loaded machine the child needs the CPU more than we do.
        const auto until = start + delay;
        const auto since = until.time_since_epoch();
        timespec at{};
        at.tv_sec = std::chrono::duration_cast<std::chrono::seconds>(since).count();
        at.tv_nsec = (since - std::chrono::seconds(at.tv_sec)).count();
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
        }
        kill(child, SIGKILL);
    }
    if (read(fds[0], &c, 1) == 1) {
        o.finished = true;
        o.saved = c == 'd';
        o.saveTime = std::chrono::steady_clock::now() - start;
    }
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    o.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    return o;
}

QStringList leftovers(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("web.dat.*")}, QDir::Files | QDir::Hidden);
}

} // namespace

class TestKilledSave : public QObject {
    Q_OBJECT
private slots:
    // A save killed at any moment leaves web.dat as the complete old or the complete new ledger, never a
    // mixture or a cut file.
    void killDuringTheSave()
    {
        QTemporaryDir dir;
        const QString path = LedgerFile::path(dir.path());

        // The kills are spread over the fastest save seen: a save slowed down by load only makes a kill land
        // earlier in it, never after it. steady_clock is CLOCK_MONOTONIC on Linux, as the sleep is.
        static_assert(std::is_same_v<std::chrono::steady_clock::duration, std::chrono::nanoseconds>);
        prctl(PR_SET_TIMERSLACK, 1UL); // wake up at the moment asked for, not 50 us later
        std::chrono::nanoseconds fastest = std::chrono::nanoseconds::max();
        for (int i = 0; i < 3; ++i) {
            QVERIFY(writeFile(path, kOld));
            const Outcome o = run(dir.path(), std::chrono::nanoseconds(-1));
            QVERIFY(o.started && o.finished && o.saved && !o.killed);
            QCOMPARE(readFile(path), kNew);
            fastest = std::min(fastest, o.saveTime);
        }

        const quint32 seed = QRandomGenerator::global()->generate();
        QRandomGenerator random(seed);
        const auto began = std::chrono::steady_clock::now();
        int kills = 0, attempts = 0, keptOld = 0, tookNew = 0, tempFilesLeft = 0;
        while (kills < kKills && std::chrono::steady_clock::now() - began < kBudget) {
            ++attempts;
            for (const QString &f : leftovers(dir.path()))
                QVERIFY(QFile::remove(dir.filePath(f)));
            QVERIFY(writeFile(path, kOld));
            const auto delay = std::chrono::nanoseconds(random.bounded(qint64(fastest.count()) + 1));
            const Outcome o = run(dir.path(), delay);
            QVERIFY(o.started);
            if (o.finished) {
                QVERIFY2(o.saved, "the save failed");
                fastest = std::min(fastest, o.saveTime);
                continue; // the kill came after the save
            }
            QVERIFY(o.killed);
            ++kills;

            const QByteArray after = readFile(path);
            const QString where = QStringLiteral("kill %1 after %2 ns, seed %3: web.dat of %4 bytes")
                                      .arg(kills)
                                      .arg(delay.count())
                                      .arg(seed)
                                      .arg(after.size());
            QVERIFY2(after == kOld || after == kNew, qPrintable(where));
            (after == kOld ? keptOld : tookNew) += 1;
            tempFilesLeft += int(leftovers(dir.path()).size());

            Ledger loaded;
            LedgerFile::load(loaded, dir.path());
            QCOMPARE(loaded.Net_Count(), after == kOld ? 1000 : 1000 + kAdded);
            QCOMPARE(LedgerFile::bytes(loaded), after);
        }
        qInfo("%d kills in %d saves (the fastest took %lld us) in %lld ms: %d left the old file, %d the new one; "
              "%d temporary files left behind",
              kills, attempts, qint64(fastest.count() / 1000), qint64((std::chrono::steady_clock::now() - began) / 1ms),
              keptOld, tookNew, tempFilesLeft);
        QVERIFY2(kills >= kFewestKills, qPrintable(QStringLiteral("only %1 kills landed inside a save").arg(kills)));
        QVERIFY2(keptOld > 0, "no kill came before the file was replaced");
    }
};

QTEST_GUILESS_MAIN(TestKilledSave)
#include "test_killed_save.moc"
