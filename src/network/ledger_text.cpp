#include "network/ledger_text.h"

#include "shared/levels.h"

#include <QLocale>
#include <QStringBuilder>

#include <array>
#include <cmath>

namespace LedgerText {

namespace {

QString levelEnding(int level)
{
    return QStringLiteral(" (") + QString::number(level) + QStringLiteral(" уровень)");
}

// A list row ends in " (3 уровень)", and nearly every one in that of a level 0 to 4: those endings are made
// once, so that a row costs the one allocation of its concatenation.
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

QString row(const QString &wmid, int highestLevel)
{
    if (highestLevel < 0 || highestLevel >= Levels::Count)
        return wmid + levelEnding(highestLevel);
    return wmid % commonEndings()[highestLevel];
}

QString notice(int noticeLevel)
{
    return QStringLiteral("Внимание!!! У вас достаточно средств для перехода на ") + QString::number(noticeLevel) +
           QStringLiteral(" уровень!!!");
}

QString amount(double amount)
{
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return locale.toString(amount, 'g', 15) + QStringLiteral(" WMZ");
}

bool isNumber(const QString &text)
{
    // The locale's reader would also pass blanks around the number and "inf" or "nan".
    if (text.isEmpty() || text.front().isSpace() || text.back().isSpace())
        return false;
    bool ok = false;
    const double value = QLocale().toDouble(text, &ok);
    return ok && std::isfinite(value);
}

} // namespace LedgerText
