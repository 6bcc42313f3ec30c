#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

// Copies of web.dat outside the file itself, each named web.dat-YYYYMMDD-HHMMSS (local time; -2, -3, ...
// after it when that name is taken) and readable by its owner only:
// - backups/ in the program folder keeps the old web.dat whenever a save replaces it with other bytes, the
//   newest 20 of them;
// - rescue/ in the per-user state folder keeps a ledger that could not be saved at the end of the program,
//   and the next start tells the participant where each one is, once.
// Going back to a copy is putting it in the place of web.dat.
namespace LedgerCopies {

// Writes bytes as a new copy in folder, never over another; its path, or an empty string when it could not
// be written.
QString write(const QString &folder, const QByteArray &bytes, const QDateTime &when);
QString backupFolder(const QString &programFolder);
// Keeps old, the web.dat a save is about to replace, as a new copy in backups/; its path, or an empty
// string when it could not be written.
QString writeBackup(const QString &programFolder, const QByteArray &old);
// Lets the oldest backups beyond the newest 20 go.
void rotateBackups(const QString &programFolder);

// Writes the ledger's bytes as a rescue copy in the state folder's rescue/, made when missing; its path, or an
// empty string when it could not be written.
QString rescue(const QByteArray &bytes);
// The rescue copies the participant has not been told of yet, oldest first.
QStringList untoldRescues();
// Remembers that the participant has been told of this rescue copy.
void markTold(const QString &rescuePath);

} // namespace LedgerCopies
