#pragma once

#include <QByteArrayView>
#include <QString>

// The byte substitution and the two text forms built on it. Characters pass the ANSI code page
// (Windows-1251) one 16-bit unit at a time; a unit the code page lacks is coded as '?'.

// Maps a byte value through the substitution: direction 0 forward, 1 inverse. A value outside 0..255,
// or any other direction, gives 0.
qint16 Swap_Byte(qint16 value, qint16 direction);

// Two uppercase hex digits of the forward-mapped code per character.
QString Hex_Code(QStringView text);

// One character per character: the one whose code is the forward-mapped code.
QString Text_Code(QStringView text);

// The inverse of Text_Code on stored bytes: each byte mapped back and read as its character.
QString decodeStored(QByteArrayView bytes);
