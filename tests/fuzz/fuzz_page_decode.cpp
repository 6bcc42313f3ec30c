// The level page loader on any stored bytes.
#include "codec/ansi_code_page.h"
#include "codec/codec.h"
#include "main_window/level_pages.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView stored(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString page = LevelPages::pageFromStored(stored);
    const qsizetype expected = size > 6 ? qsizetype(size) - 6 : 0;
    if (page.size() != expected)
        std::abort();
    // Scrambling the page again gives back the stored bytes, trailer aside.
    if (Ansi::encode(Text_Code(page)) != stored.first(expected))
        std::abort();
    return 0;
}
