#include "network/ledger.h"

#include "codec/ansi_code_page.h"
#include "platform/atomic_write.h"
#include "shared/levels.h"
#include "platform/regular_file.h"

#include <QDir>
#include <QHash>
#include <QLocale>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// The fields of web.dat: separated by a comma or a line end (CR LF, LF or CR); a field that begins with a
// double quote runs to the next double quote, without escapes, and must end there.
class Reader {
public:
    explicit Reader(QByteArrayView data) : m_data(data) {}

    qsizetype position() const { return m_p; }
    bool atEnd() const { return m_p == m_data.size(); }

    void skipBlankLines()
    {
        while (!atEnd() && (m_data[m_p] == '\r' || m_data[m_p] == '\n'))
            ++m_p;
    }

    // One field and the separator after it; false when there is no complete field here.
    bool field(QByteArrayView &text)
    {
        if (atEnd())
            return false;
        if (m_data[m_p] == '"') {
            const qsizetype close = std::find(m_data.begin() + m_p + 1, m_data.end(), '"') - m_data.begin();
            if (close == m_data.size())
                return false;
            text = m_data.sliced(m_p + 1, close - m_p - 1);
            m_p = close + 1;
            if (!atEnd() && !isSeparator(m_data[m_p]))
                return false;
        } else {
            const qsizetype from = m_p;
            while (!atEnd() && !isSeparator(m_data[m_p])) {
                // Save would write such a text back between quotes where it could not be read again.
                if (m_data[m_p] == '"')
                    return false;
                ++m_p;
            }
            text = m_data.sliced(from, m_p - from);
        }
        if (!atEnd() && m_data[m_p++] == '\r' && !atEnd() && m_data[m_p] == '\n')
            ++m_p;
        return true;
    }

private:
    static bool isSeparator(char c) { return c == ',' || c == '\r' || c == '\n'; }

    QByteArrayView m_data;
    qsizetype m_p = 0;
};

// A whole number in the signed 16-bit range: an optional minus sign and decimal digits, nothing else.
bool parseLevel(QByteArrayView text, qint16 &level)
{
    const bool negative = text.startsWith('-');
    if (negative)
        text = text.sliced(1);
    if (text.isEmpty())
        return false;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
        if (value > 32768)
            return false;
    }
    value = negative ? -value : value;
    if (value > 32767)
        return false;
    level = qint16(value);
    return true;
}

QString levelEnding(int level)
{
    return QStringLiteral(" (") + QString::number(level) + QStringLiteral(" уровень)");
}

// A list row ends in " (3 уровень)", and nearly every one in that of a level 0 to 4: those endings are made
// once, so that a row costs one allocation.
const std::array<QString, Levels::Count> &commonEndings()
{
    static const std::array<QString, Levels::Count> endings = [] {
        std::array<QString, Levels::Count> e;
        for (int l = 0; l < Levels::Count; ++l)
            e[l] = levelEnding(l);
        return e;
    }();
    return endings;
}

} // namespace

QString Ledger::filePath(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral("web.dat"));
}

bool Ledger::load(const QString &folder)
{
    if (m_unsaved)
        return true;
    const RegularFile::Contents file = RegularFile::read(filePath(folder), MaxFileBytes);
    if (file.status != RegularFile::Status::Read && file.status != RegularFile::Status::Missing)
        return false;
    read(file.bytes);
    return true;
}

void Ledger::read(QByteArrayView data)
{
    // The entries in memory lend their room to the ones read: reading the same ledger again, as every
    // opening of "Моя сеть" does, then allocates nothing.
    const char16_t *toUnicode = Ansi::toUnicodeTable();
    qsizetype count = 0;
    m_highestKnown = false;
    m_unread.clear();
    Reader reader(data);
    reader.skipBlankLines();
    while (!reader.atEnd()) {
        const qsizetype entryStart = reader.position();
        QByteArrayView wmid, levelText;
        qint16 level = 0;
        if (count == Capacity || !reader.field(wmid) || !reader.field(levelText) || !parseLevel(levelText, level)) {
            m_unread = data.sliced(entryStart).toByteArray();
            break;
        }
        if (count == m_entries.size())
            m_entries.emplace_back();
        Entry &e = m_entries[count++];
        e.wmid.resize(wmid.size());
        std::transform(wmid.begin(), wmid.end(), e.wmid.begin(),
                       [toUnicode](char c) { return QChar(toUnicode[static_cast<unsigned char>(c)]); });
        e.level = level;
        reader.skipBlankLines();
    }
    m_entries.resize(count);
}

QByteArray Ledger::fileBytes() const
{
    QByteArray out;
    out.reserve(m_entries.size() * 24 + m_unread.size());
    for (const Entry &e : m_entries) {
        out += '"';
        out += Ansi::encode(e.wmid);
        out += "\",";
        out += QByteArray::number(e.level);
        out += "\r\n";
    }
    out += m_unread;
    return out;
}

bool Ledger::save(const QString &folder)
{
    // The ledger tells who paid the participant: a new file is his alone to read.
    m_unsaved = !AtomicWrite::replace(filePath(folder), fileBytes(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return !m_unsaved;
}

bool Ledger::add(const QString &wmid, qint16 level)
{
    if (isFull())
        return false;
    m_entries.append({wmid, level});
    if (m_highestKnown) {
        // The new entry may raise the highest level of its WMID, in every entry of it. (Its stored text,
        // not the argument: that may have been an entry's own, moved by the append.)
        const QString &added = m_entries.constLast().wmid;
        qint16 highest = 0;
        for (const Entry &e : m_entries) {
            if (e.wmid == added)
                highest = std::max(highest, e.level);
        }
        for (Entry &e : m_entries) {
            if (e.wmid == added)
                e.highest = highest;
        }
    }
    return true;
}

void Ledger::remove(QString wmid)
{
    // The highest levels of the other WMIDs stay as they are.
    m_entries.removeIf([&wmid](const Entry &e) { return e.wmid == wmid; });
}

QStringList Ledger::levelRows(int level)
{
    if (!m_highestKnown) {
        QHash<QStringView, qint16> highest;
        highest.reserve(m_entries.size());
        for (const Entry &e : m_entries) {
            qint16 &h = highest[e.wmid];
            h = std::max(h, e.level);
        }
        for (Entry &e : m_entries)
            e.highest = highest.value(e.wmid);
        m_highestKnown = true;
    }
    QStringList rows;
    for (const Entry &e : m_entries) {
        if (e.level == level)
            rows.append(rowText(e.wmid, e.highest));
    }
    return rows;
}

QString Ledger::rowText(const QString &wmid, int highestLevel)
{
    if (highestLevel < 0 || highestLevel >= Levels::Count)
        return wmid + levelEnding(highestLevel);
    const QString &ending = commonEndings()[highestLevel];
    QString row(wmid.size() + ending.size(), Qt::Uninitialized);
    std::copy(ending.cbegin(), ending.cend(), std::copy(wmid.cbegin(), wmid.cend(), row.begin()));
    return row;
}

double Ledger::earnings() const
{
    double s = 0;
    for (const Entry &e : m_entries)
        s += Levels::price(e.level);
    return s;
}

int Ledger::noticeLevel(double earnings, int currentLevel)
{
    switch (currentLevel) {
    case 1: return earnings > 0.04 ? 2 : 0;
    case 2: return earnings > 0.25 ? 3 : 0;
    case 3: return earnings > 15 ? 4 : 0;
    default: return 0;
    }
}

QString Ledger::noticeText(int noticeLevel)
{
    return QStringLiteral("Внимание!!! У вас достаточно средств для перехода на ") + QString::number(noticeLevel) +
           QStringLiteral(" уровень!!!");
}

Ledger::RowFunds Ledger::rowFunds(const QString &row)
{
    const QList<QStringView> words = QStringView(row).split(u' ');
    RowFunds r;
    r.wmid = words.value(0).toString();
    const QStringView levelWord = words.value(1);
    if (levelWord.size() >= 2)
        r.levelChar = levelWord.at(1);
    // The highest level that the row names, "1" to "4"; anything else has paid nothing.
    r.funds = r.levelChar.isEmpty() ? 0 : Levels::paidUpTo(r.levelChar.front().unicode() - u'0');
    return r;
}

QString Ledger::amountText(double amount)
{
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return locale.toString(amount, 'g', 15) + QStringLiteral(" WMZ");
}

bool Ledger::isNumber(const QString &text)
{
    // The locale's reader would also pass blanks around the number and "inf" or "nan".
    if (text.isEmpty() || text.front().isSpace() || text.back().isSpace())
        return false;
    bool ok = false;
    const double value = QLocale().toDouble(text, &ok);
    return ok && std::isfinite(value);
}
