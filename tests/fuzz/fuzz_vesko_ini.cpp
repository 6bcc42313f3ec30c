// vesko.ini as any bytes: the reader takes them without a fault, and the profile window's edits keep every
// other key as it was, read back as the values given, and a second save of the same values writes the same
// bytes.
#include "shared/vesko_ini.h"

#include <QStringList>

#include <cstdint>
#include <cstdlib>

namespace {

// Values of the kinds a save can write, picked by the first byte of the input.
const QStringList kValues = {QStringLiteral("https://s.example"),
                             QString(),
                             QStringLiteral(" blanks around "),
                             QStringLiteral("\"quoted\""),
                             QStringLiteral("a=b;c#d,e\\f"),
                             QStringLiteral("жук"),
                             QStringLiteral("\""),
                             QStringLiteral("3")};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t pick = data[0];
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const QList<VeskoIni::Edit> edits = {
        {QStringLiteral("site"), QStringLiteral("base"), kValues.at(pick % 8)},
        {QStringLiteral("profile"), QStringLiteral("level"), kValues.at((pick / 8) % 8)},
        {QStringLiteral("profile"), QStringLiteral("curator_email"), kValues.at((pick / 64) % 4)},
        {QStringLiteral("profile"), QStringLiteral("credential"), kValues.at((pick / 16) % 8)},
    };
    const VeskoIni::Values before = VeskoIni::parse(bytes);
    const QByteArray out = VeskoIni::edited(bytes, edits);
    const VeskoIni::Values after = VeskoIni::parse(out);
    VeskoIni::Values expected = before;
    for (const VeskoIni::Edit &edit : edits)
        expected.insert(edit.section + u'/' + edit.key, edit.value);
    if (after != expected)
        std::abort();
    if (VeskoIni::edited(out, edits) != out)
        std::abort();
    return 0;
}
