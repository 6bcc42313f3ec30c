#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

// vesko.ini, the settings and the participant's profile: its one reader and its one writer.
//
// A line "[name]" opens a section; a line "key=value" in it sets the key. The value is the text after the
// first "=" up to the end of its line, blanks around it and one pair of enclosing double quotes aside, for
// every key: a ",", ";" or "#" in it is part of it, and so is a backslash. When a key stands twice in a
// section, its last line counts. UTF-8 with or without a byte-order mark, lines ending in LF or CR LF.
namespace VeskoIni {

// More than this is no settings file.
constexpr qint64 FileLimit = 1024 * 1024;

QString path(const QString &programFolder);

// "section/key" -> value.
using Values = QHash<QString, QString>;

Values parse(const QByteArray &bytes);

struct Edit {
    QString section;
    QString key;
    QString value; // one line: no CR or LF
};

// The bytes with each key set to its value. The line that counts of a key gets the new value in place of
// the old one (its spelling, blanks, quotes and line end kept) unless it already holds it; a missing key is
// added after the last line of its section, a missing section at the end. Every other byte stays.
QByteArray edited(const QByteArray &bytes, const QList<Edit> &edits);

enum class Written {
    Yes,
    NotRegular, // a folder, FIFO, device, a dangling link or a link to anything but a file in the folder
    Unreadable, // the old file could not be read whole, so it cannot be kept
    Failed,     // the new file could not be written; the old one is as it was
};

// Makes the edits in the program folder's vesko.ini (a missing one is made), atomically and with mode 0600
// whatever the umask: it holds the credential.
Written write(const QString &programFolder, const QList<Edit> &edits);

} // namespace VeskoIni
