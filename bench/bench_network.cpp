// The ledger and the window "Моя сеть" with a full ledger of 2001 entries, each figure beside its baseline:
// the same input and output and the same strings made by the plainest code, so that the ratio is what the
// ledger's own work costs. Every iteration runs the baseline and then the figure, so that both see the same
// machine; the ratio is the median of the ratios of the iterations.
#include "network/ledger.h"
#include "network/ledger_copies.h"
#include "network/ledger_file.h"
#include "network/ledger_text.h"
#include "network/web_window.h"
#include "shared/profile.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QSaveFile>
#include <QTemporaryDir>

#include "ratio.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Full {
    QTemporaryDir dir;
    Ledger ledger;
    QStringList wmids;
    std::vector<int> highest;
    QStringList rows;
    QByteArray bytes;

    Full()
    {
        for (int i = 0; i < Ledger::Capacity; ++i) {
            const QString wmid = QString::number(318204775102LL + i * 7919LL);
            ledger.add(wmid, 1);
            wmids.append(wmid);
            highest.push_back(1);
        }
        for (const Ledger::Listed &entry : ledger.levelEntries(1))
            rows.append(LedgerText::row(entry.wmid, entry.highest));
        bytes = LedgerFile::bytes(ledger);
        LedgerFile::save(ledger, dir.path());
    }
};

Full &full()
{
    static Full f;
    return f;
}

// A change of the ledger, as the add flow or a delete makes it: the last WMID taken out and added again.
// The ledger stays full and the same; what it listed before is out of date.
void change(Ledger &ledger)
{
    const QString last = ledger.Net_WMID(ledger.Net_Count() - 1);
    ledger.remove(last);
    ledger.add(last, 1);
}

// A change of the bytes: the last entry's level goes between 1 and 2.
void relevel(Ledger &ledger)
{
    const int last = ledger.Net_Count() - 1;
    const QString wmid = ledger.Net_WMID(last);
    const qint16 level = ledger.Net_Level(last) == 1 ? 2 : 1;
    ledger.remove(wmid);
    ledger.add(wmid, level);
}

// Level rows, earnings and notice level after a change, against making the same row texts plainly from
// levels known in advance.
void Figures(benchmark::State &state)
{
    Full &f = full();
    Ratio::runPair(
        state, "level rows, earnings, notice", 2.0,
        [&] {
            QStringList rows;
            for (qsizetype i = 0; i < f.wmids.size(); ++i)
                rows.append(f.wmids[i] + QStringLiteral(" (") + QString::number(f.highest[size_t(i)]) +
                            QStringLiteral(" уровень)"));
            benchmark::DoNotOptimize(rows);
        },
        [&] {
            QStringList rows;
            for (const Ledger::Listed &entry : f.ledger.levelEntries(1))
                rows.append(LedgerText::row(entry.wmid, entry.highest));
            int notice = Ledger::noticeLevel(f.ledger.earnings(), 1);
            benchmark::DoNotOptimize(rows);
            benchmark::DoNotOptimize(notice);
        },
        [&] { change(f.ledger); });
}

// The refresh of the window, against filling its list with the same rows: once on a ledger that stayed as it
// was (another level selected and back, the participant view closed), once right after a change.
void UpDate(benchmark::State &state, bool afterChange)
{
    Profile profile;
    profile.available = true;
    profile.Current_Level = 1;
    Ledger ledger;
    WebWindow window(ledger, profile, full().dir.path(), nullptr);
    auto *list = window.findChild<QListWidget *>(QStringLiteral("List1"));
    Ratio::runPair(
        state, afterChange ? "UpDate of Web after a change" : "UpDate of Web", 2.0,
        [&] {
            list->clear();
            list->addItems(full().rows);
        },
        [&] { window.UpDate(); }, afterChange ? std::function<void()>([&] { change(ledger); }) : nullptr);
}

// Load, against reading the same file and making one string of each line.
void Load(benchmark::State &state)
{
    const QString path = LedgerFile::path(full().dir.path());
    Ledger ledger;
    Ratio::runPair(
        state, "load of web.dat", 2.0,
        [&] {
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            const QByteArray bytes = file.readAll();
            QStringList lines;
            for (qsizetype from = 0; from < bytes.size();) {
                qsizetype end = bytes.indexOf('\n', from);
                if (end < 0)
                    end = bytes.size();
                lines.append(QString::fromLatin1(bytes.constData() + from, end - from));
                from = end + 1;
            }
            benchmark::DoNotOptimize(lines);
        },
        [&] {
            LedgerFile::load(ledger, full().dir.path());
            benchmark::DoNotOptimize(ledger.Net_Count());
        });
}

// Save after a change, as an addition or a delete makes it: the old file to a backup, the new bytes in its
// place. The baseline reads the old file and writes the same bytes through QSaveFile, the backup's and the
// new file's, beside them. The backups of earlier iterations go untimed, so that each save finds its name
// free, as a participant's does.
void Save(benchmark::State &state)
{
    const QString folder = full().dir.path();
    const QString path = LedgerFile::path(folder);
    const QString backups = LedgerCopies::backupFolder(folder);
    const QString plainBackup = QDir(folder).filePath(QStringLiteral("plain-backup.dat"));
    const QString plainFile = QDir(folder).filePath(QStringLiteral("plain-web.dat"));
    Ledger ledger = full().ledger;
    LedgerFile::save(ledger, folder);
    QByteArray after;
    Ratio::runPair(
        state, "save of web.dat after a change", 2.0,
        [&] {
            QFile old(path);
            old.open(QIODevice::ReadOnly);
            const QByteArray oldBytes = old.readAll();
            for (const auto &[target, bytes] : {std::pair{plainBackup, oldBytes}, std::pair{plainFile, after}}) {
                QSaveFile file(target);
                file.open(QIODevice::WriteOnly);
                file.write(bytes);
                file.commit();
            }
        },
        [&] { LedgerFile::save(ledger, folder); },
        [&] {
            QDir(backups).removeRecursively();
            relevel(ledger);
            after = LedgerFile::bytes(ledger);
        });
}

BENCHMARK(Figures)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(UpDate, unchanged, false)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(UpDate, after_change, true)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(Load)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(Save)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return Ratio::runAll(argc, argv, "2001 entries");
}
