// Hex_Code, Text_Code and the Windows-1251 conversion on any 16-bit text.
#include "codec/ansi_code_page.h"
#include "codec/codec.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QString text(qsizetype(size / 2), Qt::Uninitialized);
    for (size_t i = 0; i + 1 < size; i += 2)
        text[qsizetype(i / 2)] = QChar(char16_t(data[i] | (data[i + 1] << 8)));

    const QByteArray bytes = Ansi::encode(text);
    if (bytes.size() != text.size())
        std::abort();
    const QString back = Ansi::decode(bytes);
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A unit the code page has comes back as itself; any other comes back as '?'.
        if (back.at(i) != text.at(i) && back.at(i) != u'?')
            std::abort();
    }

    const QString hex = Hex_Code(text);
    if (hex.size() != 2 * text.size())
        std::abort();
    for (QChar c : hex)
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F')))
            std::abort();
    if (hex != Hex_Code(back))
        std::abort();

    const QString coded = Text_Code(text);
    if (coded.size() != text.size() || decodeStored(Ansi::encode(coded)) != back)
        std::abort();
    return 0;
}
