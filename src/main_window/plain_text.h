#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

// The text a browser shows of a plain-text document, read without a browser: the bytes decoded as the
// browser decodes them (a byte order mark, else the charset of the type, else the browser's guess), and
// the line breaks as the page's text gives them.
namespace PlainText {

// True for a type read here: text/plain with any parameters, or no type at all.
bool isPlainText(QByteArrayView contentType);

// The text of a plain-text body; nothing when the browser takes it for a binary file and shows no text.
std::optional<QString> bodyText(QByteArrayView body, QByteArrayView contentType);

} // namespace PlainText
