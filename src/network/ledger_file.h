#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

class Ledger;

// The file web.dat: one line per entry, "WMID",level CR LF, in the ANSI code page, nothing else. What a
// reader cannot take in (after a damaged entry, or beyond the ledger's capacity) is kept byte for byte and
// written back after the entries.
namespace LedgerFile {

// A real ledger of 2001 entries is about 40 KB; a larger web.dat than this is not read into memory.
inline constexpr qint64 MaxBytes = 64 * 1024 * 1024;

QString path(const QString &folder);

// Replaces the ledger's entries by those of the bytes, and its unread tail by what follows them.
void read(Ledger &ledger, QByteArrayView data);
// The bytes save() writes.
QByteArray bytes(const Ledger &ledger);

// Replaces the ledger by folder/web.dat; a web.dat that does not exist is an empty ledger. False, changing
// nothing, when web.dat exists but cannot be read: not a regular file, larger than MaxBytes, no permission,
// a read error. After a failed save the ledger in memory is newer than the file, so it is kept and the
// file is not read.
bool load(Ledger &ledger, const QString &folder);
// Writes folder/web.dat in place of the old file (a new one readable by its owner only), when OwnFile
// allows it: through a link only to a regular file inside the folder. The old file, when the bytes differ
// and it was not empty, is kept in backups/ first (LedgerCopies); bytes equal to the file's write nothing.
// False when it could not be written, or was refused: the old file is then left whole, and the ledger has
// unsaved changes.
bool save(Ledger &ledger, const QString &folder);

} // namespace LedgerFile
