#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringEncoder>

#include <sys/stat.h>

// The bytes of a file, or "<missing>" when it cannot be read: a missing file never equals an empty one.
inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The SHA-256 of a file's bytes, read a piece at a time; a null array when it cannot be read.
inline QByteArray sha256Of(const QString &path)
{
    QFile f(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    return f.open(QIODevice::ReadOnly) && hash.addData(&f) ? hash.result() : QByteArray();
}

// The permission bits of a file (0600), or 0 when it cannot be looked at.
inline mode_t permissionsOf(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Writes the whole file; false when any of it could not be written.
inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Writes vesko.ini into a program folder; false when any of it could not be written.
inline bool writeIni(const QString &folder, const QByteArray &ini)
{
    return writeFile(QDir(folder).filePath(QStringLiteral("vesko.ini")), ini);
}

// A level page's file as the program writes it from the page's source (UTF-8 HTML in resources/pages): the
// text in Windows-1251, then CR LF. "<missing>" when the source cannot be read.
inline QByteArray writtenPageOf(const QString &source)
{
    const QByteArray utf8 = readFile(source);
    if (utf8 == "<missing>")
        return utf8;
    QStringEncoder cp1251("windows-1251");
    QByteArray bytes = cp1251(QString::fromUtf8(utf8));
    return cp1251.hasError() ? QByteArray("<not Windows-1251>") : bytes + "\r\n";
}
