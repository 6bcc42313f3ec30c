#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The participant's ledger of his network; program-wide state that lives for the whole run.
// Entries 0..Net_Count()-1 are in use, in the order of the file and of adding.
class Ledger {
public:
    static constexpr int Capacity = 2001;
    // A real ledger of 2001 entries is about 40 KB; a larger web.dat than this is not read into memory.
    static constexpr qint64 MaxFileBytes = 64 * 1024 * 1024;

    // What the participant view shows of one list row.
    struct RowFunds {
        QString wmid;
        QString levelChar; // the second character of the row's second word; empty when there is none
        double funds = 0;
    };

    qint16 Net_Count() const { return qint16(m_entries.size()); }
    const QString &Net_WMID(int i) const { return m_entries.at(i).wmid; }
    qint16 Net_Level(int i) const { return m_entries.at(i).level; }

    // The row the list hands to the participant view.
    const QString &Net_Row() const { return m_row; }
    void setNet_Row(const QString &row) { m_row = row; }

    // Replaces the ledger by folder/web.dat; a web.dat that does not exist is an empty ledger. What cannot
    // be read as entries is kept as it stands and written back after them by save(). False, changing
    // nothing, when web.dat exists but cannot be read: not a regular file, larger than MaxFileBytes, no
    // permission, a read error. After a failed save the ledger in memory is newer than the file, so it is
    // kept and the file is not read.
    bool load(const QString &folder);
    // Writes folder/web.dat in place of the old file (a new one readable by its owner only). False when it
    // could not be written: the old file is then left whole.
    bool save(const QString &folder);
    // True after a failed save, until a save succeeds: the ledger in memory is newer than the file.
    bool hasUnsavedChanges() const { return m_unsaved; }

    // The bytes save() writes.
    QByteArray fileBytes() const;

    bool isFull() const { return m_entries.size() >= Capacity; }
    // Appends one entry; false, changing nothing, when the ledger is full.
    bool add(const QString &wmid, qint16 level);
    // Removes every entry with exactly this WMID, at every level. By value: the argument may well be
    // Net_WMID() of an entry that goes.
    void remove(QString wmid);

    // The list rows of one level in ledger order, each with the highest level of its WMID. Not const: the
    // first listing after a load works out the highest levels, which add() then keeps up to date.
    QStringList levelRows(int level);
    // A list row: the WMID, then its highest level, "123 (3 уровень)".
    static QString rowText(const QString &wmid, int highestLevel);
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
    struct Entry {
        QString wmid;
        qint16 level = 0;
        qint16 highest = 0; // of all entries of this WMID, never below 0; valid while m_highestKnown
    };

    void read(QByteArrayView data);

    QList<Entry> m_entries;
    bool m_highestKnown = false;
    QString m_row;
    QByteArray m_unread; // the part of web.dat that load() could not take in
    bool m_unsaved = false;
};
