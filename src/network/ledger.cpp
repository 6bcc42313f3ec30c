#include "network/ledger.h"

#include "shared/ansi_code_page.h"
#include "shared/levels.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QLocale>
#include <QSaveFile>

#include <algorithm>
#include <cmath>

namespace {

bool isLineEnd(char c)
{
    return c == '\r' || c == '\n';
}

bool isSeparator(char c)
{
    return c == ',' || isLineEnd(c);
}

// Reads the fields of web.dat: separated by a comma or a line end (CR LF, LF or CR); a field that begins
// with a double quote runs to the next double quote, without escapes.
class FieldReader {
public:
    explicit FieldReader(const QByteArray &data) : m_begin(data.constData()), m_p(m_begin), m_end(m_p + data.size())
    {
    }

    bool atEnd() const { return m_p == m_end; }
    qsizetype position() const { return m_p - m_begin; }

    void skipBlankLines()
    {
        while (m_p != m_end && isLineEnd(*m_p))
            ++m_p;
    }

    // One field and the separator after it; false when there is no complete field here.
    bool read(const char *&from, const char *&to)
    {
        if (m_p == m_end)
            return false;
        if (*m_p == '"') {
            const char *close = std::find(m_p + 1, m_end, '"');
            if (close == m_end)
                return false;
            from = m_p + 1;
            to = close;
            m_p = close + 1;
            if (m_p != m_end && !isSeparator(*m_p))
                return false;
        } else {
            from = m_p;
            m_p = std::find_if(m_p, m_end, isSeparator);
            to = m_p;
            // Save would write such a text back between quotes where it could not be read again.
            if (std::find(from, to, '"') != to)
                return false;
        }
        if (m_p != m_end) {
            const char c = *m_p++;
            if (c == '\r' && m_p != m_end && *m_p == '\n')
                ++m_p;
        }
        return true;
    }

private:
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

QString decodeField(const char *from, const char *to)
{
    QString text(to - from, Qt::Uninitialized);
    QChar *dst = text.data();
    for (const char *p = from; p != to; ++p)
        *dst++ = QChar(Ansi::toUnicode(static_cast<unsigned char>(*p)));
    return text;
}

// Funds received from a participant, by the level character of his row: the prices of all levels up to his.
double fundsOf(QStringView levelChar)
{
    if (levelChar.size() != 1)
        return 0;
    switch (levelChar.front().unicode()) {
    case u'1': return 0.01;
    case u'2': return 0.03;
    case u'3': return 0.28;
    case u'4': return 15.28;
    default: return 0;
    }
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
    m_count = 0;
    m_unread.clear();

    QFile file(filePath(folder));
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray data = file.readAll();
    file.close();

    FieldReader reader(data);
    reader.skipBlankLines();
    while (!reader.atEnd()) {
        if (m_count == Capacity) {
            m_unread = data.sliced(reader.position());
            return;
        }
        const qsizetype entryStart = reader.position();
        const char *wmidFrom, *wmidTo, *levelFrom, *levelTo;
        qint16 level = 0;
        if (!reader.read(wmidFrom, wmidTo) || !reader.read(levelFrom, levelTo) ||
            !parseLevel(levelFrom, levelTo, level)) {
            m_unread = data.sliced(entryStart);
            return;
        }
        m_wmid[m_count] = decodeField(wmidFrom, wmidTo);
        m_level[m_count] = level;
        ++m_count;
        reader.skipBlankLines();
    }
}

QByteArray Ledger::fileBytes() const
{
    qsizetype size = m_unread.size();
    for (int i = 0; i < m_count; ++i)
        size += m_wmid[i].size() + 12;
    QByteArray out;
    out.reserve(size);
    char number[8];
    for (int i = 0; i < m_count; ++i) {
        out.append('"');
        for (QChar c : m_wmid[i])
            out.append(static_cast<char>(Ansi::fromUnicode(c.unicode())));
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
    m_wmid[m_count] = wmid;
    m_level[m_count] = level;
    ++m_count;
    return true;
}

void Ledger::remove(const QString &wmid)
{
    int kept = 0;
    for (int i = 0; i < m_count; ++i) {
        if (m_wmid[i] == wmid)
            continue;
        if (kept != i) {
            m_wmid[kept] = std::move(m_wmid[i]);
            m_level[kept] = m_level[i];
        }
        ++kept;
    }
    for (int i = kept; i < m_count; ++i)
        m_wmid[i].clear();
    m_count = static_cast<qint16>(kept);
}

QStringList Ledger::levelRows(int level) const
{
    // The highest level of every WMID in one pass; it never drops below 0.
    QHash<QStringView, qint16> highest;
    highest.reserve(m_count);
    for (int i = 0; i < m_count; ++i) {
        qint16 &m = highest[QStringView(m_wmid[i])];
        m = std::max(m, m_level[i]);
    }

    QStringList rows;
    rows.reserve(m_count);
    for (int i = 0; i < m_count; ++i) {
        if (m_level[i] != level)
            continue;
        const QString highestText = QString::number(highest.value(QStringView(m_wmid[i])));
        QString row;
        row.reserve(m_wmid[i].size() + highestText.size() + 11);
        row.append(m_wmid[i]).append(u" (").append(highestText).append(u" уровень)");
        rows.append(std::move(row));
    }
    return rows;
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
    if (words.size() >= 2) {
        r.levelWord = words[1].toString();
        if (r.levelWord.size() >= 2)
            r.levelChar = r.levelWord.at(1);
    }
    r.funds = fundsOf(r.levelChar);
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
