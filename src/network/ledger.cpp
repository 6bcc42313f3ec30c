#include "network/ledger.h"

#include "shared/ansi_code_page.h"
#include "shared/levels.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace {

// Reads the fields of web.dat: separated by a comma or a line end (CR LF, LF or CR); a field that begins
// with a double quote runs to the next double quote, without escapes.
class FieldReader {
public:
    explicit FieldReader(const QByteArray &data) : m_begin(data.constData()), m_p(m_begin), m_end(m_p + data.size()) {}

    bool atEnd() const { return m_p == m_end; }
    qsizetype position() const { return m_p - m_begin; }

    void skipBlankLines()
    {
        while (m_p != m_end && (*m_p == '\r' || *m_p == '\n'))
            ++m_p;
    }

    // A line as save() writes it, "<WMID>",<level> CR LF, read in one go; false, having read nothing, for
    // anything else, which then takes the field by field way.
    bool readSavedLine(const char *&from, const char *&to, qint16 &level)
    {
        if (m_p == m_end || *m_p != '"')
            return false;
        const auto *close = static_cast<const char *>(std::memchr(m_p + 1, '"', m_end - m_p - 1));
        if (!close || m_end - close < 5 || close[1] != ',')
            return false;
        const char *p = close + 2;
        const bool negative = *p == '-';
        p += negative;
        const char *digits = p;
        int value = 0;
        while (p != m_end && p - digits < 5 && *p >= '0' && *p <= '9')
            value = value * 10 + (*p++ - '0');
        if (p == digits || m_end - p < 2 || p[0] != '\r' || p[1] != '\n')
            return false;
        value = negative ? -value : value;
        if (value < -32768 || value > 32767)
            return false;
        from = m_p + 1;
        to = close;
        level = static_cast<qint16>(value);
        m_p = p + 2;
        return true;
    }

    // One field and the separator after it; false when there is no complete field here.
    bool read(const char *&from, const char *&to)
    {
        if (m_p == m_end)
            return false;
        if (*m_p == '"') {
            const char *close = m_p + 1;
            while (close != m_end && *close != '"')
                ++close;
            if (close == m_end)
                return false;
            from = m_p + 1;
            to = close;
            m_p = close + 1;
            if (m_p != m_end && !isSeparator(*m_p))
                return false;
        } else {
            from = m_p;
            while (m_p != m_end && !isSeparator(*m_p)) {
                // Save would write such a text back between quotes where it could not be read again.
                if (*m_p == '"')
                    return false;
                ++m_p;
            }
            to = m_p;
        }
        if (m_p != m_end && *m_p++ == '\r' && m_p != m_end && *m_p == '\n')
            ++m_p;
        return true;
    }

private:
    static bool isSeparator(char c) { return c == ',' || c == '\r' || c == '\n'; }

    const char *m_begin;
    const char *m_p;
    const char *m_end;
};

// A whole number in the signed 16-bit range: an optional minus sign and decimal digits, nothing else.
bool parseLevel(const char *from, const char *to, qint16 &level)
{
    const bool negative = from != to && *from == '-';
    if (negative)
        ++from;
    if (from == to)
        return false;
    int value = 0;
    for (const char *p = from; p != to; ++p) {
        if (*p < '0' || *p > '9')
            return false;
        value = value * 10 + (*p - '0');
        if (value > 32768)
            return false;
    }
    if (negative)
        value = -value;
    if (value > 32767)
        return false;
    level = static_cast<qint16>(value);
    return true;
}

} // namespace

QString Ledger::filePath(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral("web.dat"));
}

void Ledger::load(const QString &folder)
{
    if (m_unsaved)
        return;
    changed();
    m_count = 0;
    m_wmids.resize(0); // keeps its room for the next load
    m_unread.clear();

    QFile file(filePath(folder));
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray data = file.readAll();
    file.close();

    const char16_t *table = Ansi::toUnicodeTable();
    m_wmids.resize(std::min<qsizetype>(data.size(), 64 * 1024)); // cut to size at the end
    int count = 0;
    qsizetype chars = 0;
    FieldReader reader(data);
    reader.skipBlankLines();
    while (!reader.atEnd()) {
        if (count == Capacity) {
            m_unread = data.sliced(reader.position());
            break;
        }
        const qsizetype entryStart = reader.position();
        const char *wmidFrom, *wmidTo, *levelFrom, *levelTo;
        qint16 level = 0;
        if (!reader.readSavedLine(wmidFrom, wmidTo, level) &&
            (!reader.read(wmidFrom, wmidTo) || !reader.read(levelFrom, levelTo) ||
             !parseLevel(levelFrom, levelTo, level))) {
            m_unread = data.sliced(entryStart);
            break;
        }
        const qsizetype size = wmidTo - wmidFrom;
        if (chars + size > m_wmids.size())
            m_wmids.resize(std::max(2 * m_wmids.size(), chars + size));
        auto *dst = reinterpret_cast<char16_t *>(m_wmids.data()) + chars;
        for (const char *p = wmidFrom; p != wmidTo; ++p)
            *dst++ = table[static_cast<unsigned char>(*p)];
        chars += size;
        m_start[count + 1] = chars;
        m_level[count] = level;
        ++count;
        reader.skipBlankLines();
    }
    m_count = static_cast<qint16>(count);
    m_wmids.truncate(chars);
}

QByteArray Ledger::fileBytes() const
{
    QByteArray out;
    out.reserve(m_wmids.size() + m_count * 11 + m_unread.size());
    const unsigned char *table = Ansi::fromUnicodeTable();
    char number[8];
    for (int i = 0; i < m_count; ++i) {
        out.append('"');
        for (QChar c : Net_WMID(i))
            out.append(static_cast<char>(table[c.unicode()]));
        out.append("\",", 2);
        // Plain decimal, a minus sign in front when negative.
        int value = m_level[i];
        const bool negative = value < 0;
        unsigned magnitude = negative ? unsigned(-value) : unsigned(value);
        char *end = number + sizeof number;
        char *p = end;
        do {
            *--p = char('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude);
        if (negative)
            *--p = '-';
        out.append(p, end - p);
        out.append("\r\n", 2);
    }
    out.append(m_unread);
    return out;
}

bool Ledger::save(const QString &folder)
{
    const QByteArray bytes = fileBytes();
    QSaveFile file(filePath(folder));
    file.setDirectWriteFallback(false);
    bool ok = file.open(QIODevice::WriteOnly);
    if (ok) {
        // commit() would ignore a failed final flush and put a cut file in place of the old one.
        ok = file.write(bytes) == bytes.size() && file.flush() && file.error() == QFileDevice::NoError;
        if (ok)
            ok = file.commit();
        else
            file.cancelWriting();
    }
    m_unsaved = !ok;
    return ok;
}

bool Ledger::add(const QString &wmid, qint16 level)
{
    if (isFull())
        return false;
    m_wmids.append(wmid);
    m_start[m_count + 1] = m_wmids.size();
    m_level[m_count] = level;
    ++m_count;
    changed();
    return true;
}

void Ledger::remove(QStringView wmid)
{
    changed();
    const QString key = wmid.toString(); // wmid may point into the WMIDs moved below
    // Moves the kept WMIDs down over the removed ones; a kept one never lands beyond where it was.
    QChar *chars = m_wmids.data();
    int kept = 0;
    qsizetype end = 0;
    for (int i = 0; i < m_count; ++i) {
        const qsizetype from = m_start[i];
        const qsizetype size = m_start[i + 1] - from;
        if (QStringView(chars + from, size) == key)
            continue;
        std::memmove(chars + end, chars + from, size * sizeof(QChar));
        end += size;
        m_level[kept] = m_level[i];
        m_start[++kept] = end;
    }
    m_wmids.truncate(end);
    m_count = static_cast<qint16>(kept);
}

namespace {

// FNV-1a over the 16-bit units: WMIDs are short, and this beats a general string hash on them.
inline quint32 wmidHash(QStringView s)
{
    quint32 h = 2166136261u;
    for (QChar c : s)
        h = (h ^ c.unicode()) * 16777619u;
    return h;
}

} // namespace

QStringList Ledger::levelRows(int level) const
{
    // Every refresh of the window lists a level; while the ledger stays as it is, the rows do too.
    const bool cacheable = level >= 1 && level <= 4;
    if (cacheable && (m_rowsValid & (1u << level)))
        return m_rows[level];

    // The highest level of every WMID in one pass: each entry points at the first entry of its WMID, which
    // holds the highest level, never below 0. The ledger never holds more than Capacity entries, so an
    // open-addressing table of twice that many slots lives on the stack and needs no allocation.
    constexpr int kSlots = 4096;
    static_assert(kSlots >= 2 * Capacity);
    std::array<qint16, kSlots> slot; // entry index + 1; 0 is free
    slot.fill(0);
    std::array<qint16, Capacity> first;
    std::array<qint16, Capacity> highest;
    qsizetype listed = 0;
    for (int i = 0; i < m_count; ++i) {
        listed += m_level[i] == level;
        const QStringView wmid = Net_WMID(i);
        quint32 at = wmidHash(wmid) & (kSlots - 1);
        while (slot[at] && Net_WMID(slot[at] - 1) != wmid)
            at = (at + 1) & (kSlots - 1);
        if (!slot[at]) {
            slot[at] = qint16(i + 1);
            highest[i] = 0;
        }
        first[i] = qint16(slot[at] - 1);
        highest[first[i]] = std::max(highest[first[i]], m_level[i]);
    }

    QStringList rows;
    rows.reserve(listed);
    for (int i = 0; i < m_count; ++i) {
        if (m_level[i] == level)
            rows.append(rowText(Net_WMID(i), highest[first[i]]));
    }
    if (cacheable) {
        m_rows[level] = rows;
        m_rowsValid |= 1u << level;
    }
    return rows;
}

QString Ledger::rowText(QStringView wmid, int highestLevel)
{
    // One allocation per row.
    static constexpr char16_t tail[] = u" уровень)";
    constexpr qsizetype tailSize = std::size(tail) - 1;
    char16_t digits[12];
    char16_t *const digitsEnd = std::end(digits);
    char16_t *d = digitsEnd;
    const bool negative = highestLevel < 0;
    unsigned magnitude = negative ? 0u - unsigned(highestLevel) : unsigned(highestLevel);
    do {
        *--d = char16_t(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    if (negative)
        *--d = u'-';
    QString row(wmid.size() + 2 + (digitsEnd - d) + tailSize, Qt::Uninitialized);
    auto *out = reinterpret_cast<char16_t *>(row.data());
    out = std::copy(wmid.utf16(), wmid.utf16() + wmid.size(), out);
    *out++ = u' ';
    *out++ = u'(';
    out = std::copy(d, digitsEnd, out);
    std::copy(tail, tail + tailSize, out);
    return row;
}

double Ledger::earnings() const
{
    double s = 0;
    for (int i = 0; i < m_count; ++i)
        s += Levels::price(m_level[i]);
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
