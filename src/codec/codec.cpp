#include "codec/codec.h"

#include "codec/ansi_code_page.h"

#include <array>

namespace {

// The substitution, a fixed permutation of 0..255. The level page data and the project site use the same one.
// clang-format off
constexpr std::array<unsigned char, 256> kForward = {
    163, 142,   7, 250, 141, 196,  98,  39, 252,   1, 190,  52, 224, 189, 223,  19,
     76, 146, 133, 114,  75, 106, 209, 172, 158, 245,  66, 101,  25,  11, 240, 235,
    253, 233,  23, 110, 179, 222, 144, 204, 122, 137,  81,  60, 239, 186,  59,  44,
    178,  57, 248, 111, 183,  77,  78, 225,  74,  91, 109,  92, 244, 181,  30, 107,
    100,  41,  51,  28, 169, 217,  12, 150, 197,  65, 104,  54,  17,   0, 126, 168,
    145, 102, 214, 242, 134,  70,  24,  94, 177,  42, 162,   6, 151, 236, 191, 228,
    230, 170,  56,  71, 202,  80,  85, 123,  97, 216, 143,  83, 180,  22, 215, 205,
    226, 148,  99, 175, 136,  49, 199, 121,  21, 220, 103, 232, 164,  18, 153, 129,
     96, 132, 187,   8,  45, 254, 112, 218, 243, 185,  64,  89,  48,   3, 171,  53,
     43,  32, 115,   5, 128, 237, 234, 194,  14, 208, 139, 147, 108,  34, 120,  46,
     37, 195, 247, 130, 140, 246, 255, 207, 155,  50,  27, 119,  20, 241, 161, 127,
     47,  82, 159, 138, 213, 188, 229,  55, 116,  73,  84, 203, 227, 221,  31,  88,
     67,  95, 206, 149,  16,  58, 184, 167, 231, 157,  69,   2, 198, 173,  26,  79,
    174, 211,  33, 135, 160,  10, 156,  63, 210, 219,  72, 124,  40,  13, 131,  15,
     93, 251,  38,  35,   4, 182, 152, 166, 154,   9,  86, 165, 193, 113,  61, 201,
     36, 118, 238, 212, 192, 176, 125, 249,  62,  90,  87, 105, 200,  29,  68, 117,};
// clang-format on

constexpr std::array<unsigned char, 256> makeInverse()
{
    std::array<unsigned char, 256> inv{};
    for (int i = 0; i < 256; ++i)
        inv[kForward[i]] = static_cast<unsigned char>(i);
    return inv;
}

constexpr std::array<unsigned char, 256> kInverse = makeInverse();

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Per code page byte, what each routine makes of it, so that their loops do one lookup per character.
struct Derived {
    std::array<char16_t, 256> textCode{}; // Text_Code: the character of the forward-mapped code
    std::array<char16_t, 512> hexPair{};  // Hex_Code: the two digits of the forward-mapped code
    std::array<char16_t, 256> stored{};   // decodeStored: the character of the inverse-mapped byte
    Derived()
    {
        const char16_t *toUnicode = Ansi::toUnicodeTable();
        for (int b = 0; b < 256; ++b) {
            textCode[b] = toUnicode[kForward[b]];
            hexPair[2 * b] = char16_t(kHexDigits[kForward[b] >> 4]);
            hexPair[2 * b + 1] = char16_t(kHexDigits[kForward[b] & 0xF]);
            stored[b] = toUnicode[kInverse[b]];
        }
    }
};

const Derived &derived()
{
    static const Derived d;
    return d;
}

} // namespace

qint16 Swap_Byte(qint16 value, qint16 direction)
{
    if (value < 0 || value > 255)
        return 0; // outside the table: nothing to map, in either direction
    if (direction == 0)
        return kForward[value];
    if (direction == 1)
        return kInverse[value];
    return 0;
}

QString Hex_Code(QStringView text)
{
    const unsigned char *toByte = Ansi::fromUnicodeTable();
    const char16_t *pairs = derived().hexPair.data();
    QString out(text.size() * 2, Qt::Uninitialized);
    char16_t *dst = reinterpret_cast<char16_t *>(out.data());
    for (QChar c : text) {
        const char16_t *pair = pairs + 2 * toByte[c.unicode()];
        dst[0] = pair[0];
        dst[1] = pair[1];
        dst += 2;
    }
    return out;
}

QString Text_Code(QStringView text)
{
    const unsigned char *toByte = Ansi::fromUnicodeTable();
    const char16_t *coded = derived().textCode.data();
    QString out(text.size(), Qt::Uninitialized);
    char16_t *dst = reinterpret_cast<char16_t *>(out.data());
    for (QChar c : text)
        *dst++ = coded[toByte[c.unicode()]];
    return out;
}

QString decodeStored(QByteArrayView bytes)
{
    const char16_t *table = derived().stored.data();
    QString out(bytes.size(), Qt::Uninitialized);
    char16_t *dst = reinterpret_cast<char16_t *>(out.data());
    const unsigned char *src = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    // Eight at a time: independent lookups keep the loads in flight (the hot loop of every level page).
    for (; i + 8 <= n; i += 8) {
        const char16_t c0 = table[src[i]], c1 = table[src[i + 1]], c2 = table[src[i + 2]], c3 = table[src[i + 3]];
        const char16_t c4 = table[src[i + 4]], c5 = table[src[i + 5]], c6 = table[src[i + 6]], c7 = table[src[i + 7]];
        dst[i] = c0, dst[i + 1] = c1, dst[i + 2] = c2, dst[i + 3] = c3;
        dst[i + 4] = c4, dst[i + 5] = c5, dst[i + 6] = c6, dst[i + 7] = c7;
    }
    for (; i < n; ++i)
        dst[i] = table[src[i]];
    return out;
}
