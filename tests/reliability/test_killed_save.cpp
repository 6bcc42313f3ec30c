#include "files.h"
#include "network/ledger.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kKills = 200;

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
    ledger.load(folder);
    for (qint64 i = kFirstAdded; i < kFirstAdded + kAdded; ++i)
        ledger.add(QString::number(i), qint16(i % 4 + 1));
    const char ready = 'r';
    if (write(pipe, &ready, 1) != 1)
        _exit(3);
    const char done = ledger.save(folder) ? 'd' : 'f';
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
        // A busy wait: sleeping would round the delay up to the scheduler's tick.
        while (std::chrono::steady_clock::now() - start < delay) {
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
        const QString path = Ledger::filePath(dir.path());

        // How long an uninterrupted save takes here; the kills are spread over that time.
        std::chrono::nanoseconds saveTime{0};
        for (int i = 0; i < 5; ++i) {
            QVERIFY(writeFile(path, kOld));
            const Outcome o = run(dir.path(), std::chrono::nanoseconds(-1));
            QVERIFY(o.started && o.finished && o.saved && !o.killed);
            QCOMPARE(readFile(path), kNew);
            saveTime = std::max(saveTime, o.saveTime);
        }

        const quint32 seed = QRandomGenerator::global()->generate();
        QRandomGenerator random(seed);
        int kills = 0, attempts = 0, keptOld = 0, tookNew = 0, tempFilesLeft = 0;
        while (kills < kKills && attempts < 20 * kKills) {
            ++attempts;
            for (const QString &f : leftovers(dir.path()))
                QVERIFY(QFile::remove(dir.filePath(f)));
            QVERIFY(writeFile(path, kOld));
            const auto delay = std::chrono::nanoseconds(random.bounded(qint64(saveTime.count()) + 1));
            const Outcome o = run(dir.path(), delay);
            QVERIFY(o.started);
            if (o.finished) {
                QVERIFY2(o.saved, "the save failed");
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
            loaded.load(dir.path());
            QCOMPARE(loaded.Net_Count(), after == kOld ? 1000 : 1000 + kAdded);
            QCOMPARE(loaded.fileBytes(), after);
        }
        qInfo("%d kills in %d saves of %lld us each: %d left the old file, %d the new one; %d temporary files "
              "left behind",
              kills, attempts, qint64(saveTime.count() / 1000), keptOld, tookNew, tempFilesLeft);
        QCOMPARE(kills, kKills);
        QVERIFY2(keptOld > 0, "no kill came before the file was replaced");
    }
};

QTEST_GUILESS_MAIN(TestKilledSave)
#include "test_killed_save.moc"
