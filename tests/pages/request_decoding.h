#pragma once

#include "codec/codec.h"

#include <QByteArray>
#include <QString>
#include <QStringDecoder>

// The program's built-in signing keys of the two requests, which the site holds too.
inline const QString kCreateKey = QStringLiteral("nokvn4olr1dh8z39km0ps31873pp4dqh:");
inline const QString kRenameKey = QStringLiteral("05sucwj9mxhlmf9hqkj2nd1azdvz5z:");

// Reads a request address back the way the project site does, without the program's own code page:
// the part after "s=" in hex pairs, each byte mapped back through the substitution, the bytes read as
// Windows-1251. A parameter that is not pairs of uppercase hex digits gives a null string.
inline QString decodeRequestParameter(const QString &hex)
{
    if (hex.size() % 2 != 0)
        return {};
    QByteArray bytes;
    for (qsizetype i = 0; i < hex.size(); i += 2) {
        const QStringView pair = QStringView(hex).mid(i, 2);
        for (QChar c : pair) {
            if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F')))
                return {};
        }
        const int scrambled = pair.toInt(nullptr, 16);
        bytes.append(char(Swap_Byte(qint16(scrambled), 1)));
    }
    QStringDecoder cp1251("windows-1251");
    return cp1251(bytes);
}

// The hex parameter of an address "base + path + hex", or a null string when the address has another form.
inline QString requestParameter(const QString &address, const QString &baseAndPath)
{
    if (!address.startsWith(baseAndPath))
        return {};
    return address.mid(baseAndPath.size());
}
