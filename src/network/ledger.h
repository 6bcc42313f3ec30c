#pragma once

#include "shared/levels.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>

// The participant's ledger of his network; program-wide state that lives for the whole run.
// Entries 0..Net_Count()-1 are in use, in the order of the file and of adding.
class Ledger {
public:
    static constexpr int Capacity = 2001;

    // What the participant view shows of one list row.
    struct RowFunds {
        QString wmid;
        QString levelChar; // the second character of the row's second word; empty when there is none
        double funds = 0;
    };

    Ledger() = default;

    qint16 Net_Count() const { return m_count; }
    // Valid until the ledger next changes.
    QStringView Net_WMID(int i) const { return QStringView(m_wmids).sliced(m_start[i], m_start[i + 1] - m_start[i]); }
    qint16 Net_Level(int i) const { return m_level[i]; }

    // The row the list hands to the participant view.
    const QString &Net_Row() const { return m_row; }
    void setNet_Row(const QString &row) { m_row = row; }

    // Replaces the ledger by folder/web.dat; never reports anything. What cannot be read is kept as it
    // stands and written back after the entries by save(). After a failed save the ledger in memory is
    // newer than the file, so it is kept instead.
    void load(const QString &folder);
    // Writes folder/web.dat in place of the old file. False when it could not be written: the old file is
    // then left whole.
    bool save(const QString &folder);
    // True after a failed save, until a save succeeds: the ledger in memory is newer than the file.
    bool hasUnsavedChanges() const { return m_unsaved; }

    // The bytes save() writes.
    QByteArray fileBytes() const;

    bool isFull() const { return m_count >= Capacity; }
    // Appends one entry; false, changing nothing, when the ledger is full.
    bool add(const QString &wmid, qint16 level);
    // Removes every entry with exactly this WMID, at every level.
    void remove(QStringView wmid);

    // The list rows of one level in ledger order, each with the highest level of its WMID.
    QStringList levelRows(int level) const;
    // A list row: the WMID, then its highest level, "123 (3 уровень)".
    static QString rowText(QStringView wmid, int highestLevel);
    // The total earned, summed in ledger order.
    double earnings() const;

    // 2, 3 or 4 when the earnings cover the next level; 0 when there is nothing to announce.
    static int noticeLevel(double earnings, int currentLevel);
    static QString noticeText(int noticeLevel);
    static RowFunds rowFunds(const QString &row);
    // An amount in WMZ as the participant's regional settings write it, followed by " WMZ".
    static QString amountText(double amount);
    // The numeric test of the add flow, under the participant's regional settings.
    static bool isNumber(const QString &text);

    static QString filePath(const QString &folder);

private:
    // The WMIDs one after another, entry i from m_start[i] to m_start[i + 1]: a load then allocates once
    // instead of once per entry.
    QString m_wmids;
    std::array<qsizetype, Capacity + 1> m_start{};
    std::array<qint16, Capacity> m_level{};
    qint16 m_count = 0;
    QString m_row;
    QByteArray m_unread; // the part of web.dat that load() could not take in
    bool m_unsaved = false;

    // Every change of the entries goes through here: the listed rows are then out of date.
    void changed() { m_rowsValid = 0; }
    mutable std::array<QStringList, Levels::Count> m_rows; // by level 1..4, as last listed
    mutable unsigned m_rowsValid = 0;          // one bit per level whose rows are up to date
};
