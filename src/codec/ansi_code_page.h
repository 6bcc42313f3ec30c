#pragma once

#include <QByteArray>
#include <QString>

// The program's ANSI code page, Windows-1251: one byte per 16-bit unit of text and back.
// A unit the code page lacks (surrogate halves included) becomes '?'.
namespace Ansi {

unsigned char fromUnicode(char16_t unit);
char16_t toUnicode(unsigned char byte);

QByteArray encode(QStringView text);
QString decode(QByteArrayView bytes);

// The tables behind the conversion, for loops that convert a character at a time:
// 256 characters by byte, and 65536 bytes by 16-bit unit.
const char16_t *toUnicodeTable();
const unsigned char *fromUnicodeTable();

} // namespace Ansi
