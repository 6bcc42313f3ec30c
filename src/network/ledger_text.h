#pragma once

#include <QString>

// What the participant is shown of the ledger: list rows, amounts, the notice; and the numeric test of a
// typed WMID, under the participant's regional settings.
namespace LedgerText {

// A list row: the WMID, then its highest level, "123 (3 уровень)".
QString row(const QString &wmid, int highestLevel);
// "Внимание!!! У вас достаточно средств для перехода на N уровень!!!"
QString notice(int noticeLevel);
// An amount in WMZ as the participant's regional settings write it, followed by " WMZ".
QString amount(double amount);
// The numeric test of the add flow: the whole text reads as a finite number in the locale.
bool isNumber(const QString &text);

} // namespace LedgerText
