// The ledger and the window "Моя сеть" with a full ledger of 2001 entries, each figure beside its baseline:
// what the same result costs without the ledger's own work. Every iteration runs the baseline and then the
// figure, so that both see the same machine; the ratio is the median of the ratios of the iterations.
#include "network/ledger.h"
#include "network/ledger_file.h"
#include "network/ledger_text.h"
#include "network/web_window.h"
#include "shared/profile.h"

#include <QApplication>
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

// Level rows, earnings and notice level after a change, against building the same row texts from levels
// known in advance.
void Figures(benchmark::State &state)
{
    Full &f = full();
    Ratio::runPair(
        state, "level rows, earnings, notice", 3.0,
        [&] {
            QStringList rows;
            rows.reserve(f.wmids.size());
            for (qsizetype i = 0; i < f.wmids.size(); ++i)
                rows.append(LedgerText::row(f.wmids[i], f.highest[size_t(i)]));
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

// Load, against reading the same bytes in one call.
void Load(benchmark::State &state)
{
    const QString path = LedgerFile::path(full().dir.path());
    Ledger ledger;
    Ratio::runPair(
        state, "load of web.dat", 5.0,
        [&] {
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            QByteArray bytes = file.readAll();
            benchmark::DoNotOptimize(bytes);
        },
        [&] {
            LedgerFile::load(ledger, full().dir.path());
            benchmark::DoNotOptimize(ledger.Net_Count());
        });
}

// Save, against writing the same bytes through QSaveFile.
void Save(benchmark::State &state)
{
    const QString path = LedgerFile::path(full().dir.path());
    Ratio::runPair(
        state, "save of web.dat", 2.0,
        [&] {
            QSaveFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write(full().bytes);
            file.commit();
        },
        [&] { LedgerFile::save(full().ledger, full().dir.path()); });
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
