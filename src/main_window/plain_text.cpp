#include "main_window/plain_text.h"

#include <QStringDecoder>

#include <algorithm>
#include <array>

namespace PlainText {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

// The encodings a browser reads, each with the labels a charset may name it by. The labels the engine does
// not know (iso-8859-16, koi8-ru, csibm866) are left out: for it they name no encoding, and the text is
// guessed. ICU's aliases differ (latin1 is ISO-8859-1 there, iso-2022-kr a decoder), so they are not asked.
struct Encoding {
    const char *name;
    const char *labels;
};
// clang-format off
constexpr Encoding kEncodings[] = {
    {"UTF-8", "unicode-1-1-utf-8 unicode11utf8 unicode20utf8 utf-8 utf8 x-unicode20utf8"},
    {"IBM866", "866 cp866 ibm866"},
    {"ISO-8859-2", "csisolatin2 iso-8859-2 iso-ir-101 iso8859-2 iso88592 iso_8859-2 iso_8859-2:1987 l2 latin2"},
    {"ISO-8859-3", "csisolatin3 iso-8859-3 iso-ir-109 iso8859-3 iso88593 iso_8859-3 iso_8859-3:1988 l3 latin3"},
    {"ISO-8859-4", "csisolatin4 iso-8859-4 iso-ir-110 iso8859-4 iso88594 iso_8859-4 iso_8859-4:1988 l4 latin4"},
    {"ISO-8859-5", "csisolatincyrillic cyrillic iso-8859-5 iso-ir-144 iso8859-5 iso88595 iso_8859-5 iso_8859-5:1988"},
    {"ISO-8859-6", "arabic asmo-708 csiso88596e csiso88596i csisolatinarabic ecma-114 iso-8859-6 iso-8859-6-e "
                   "iso-8859-6-i iso-ir-127 iso8859-6 iso88596 iso_8859-6 iso_8859-6:1987"},
    {"ISO-8859-7", "csisolatingreek ecma-118 elot_928 greek greek8 iso-8859-7 iso-ir-126 iso8859-7 iso88597 "
                   "iso_8859-7 iso_8859-7:1987 sun_eu_greek"},
    {"ISO-8859-8", "csiso88598e csisolatinhebrew hebrew iso-8859-8 iso-8859-8-e iso-ir-138 iso8859-8 iso88598 "
                   "iso_8859-8 iso_8859-8:1988 visual"},
    {"ISO-8859-8-I", "csiso88598i iso-8859-8-i logical"},
    {"ISO-8859-10", "csisolatin6 iso-8859-10 iso-ir-157 iso8859-10 iso885910 l6 latin6"},
    {"ISO-8859-13", "iso-8859-13 iso8859-13 iso885913"},
    {"ISO-8859-14", "iso-8859-14 iso8859-14 iso885914"},
    {"ISO-8859-15", "csisolatin9 iso-8859-15 iso8859-15 iso885915 iso_8859-15 l9"},
    {"KOI8-R", "cskoi8r koi koi8 koi8-r koi8_r"},
    {"KOI8-U", "koi8-u"},
    {"macintosh", "csmacintosh mac macintosh x-mac-roman"},
    {"windows-874", "dos-874 iso-8859-11 iso8859-11 iso885911 tis-620 windows-874"},
    {"windows-1250", "cp1250 windows-1250 x-cp1250"},
    {"windows-1251", "cp1251 windows-1251 x-cp1251"},
    {"windows-1252", "ansi_x3.4-1968 ascii cp1252 cp819 csisolatin1 ibm819 iso-8859-1 iso-ir-100 iso8859-1 iso88591 "
                     "iso_8859-1 iso_8859-1:1987 l1 latin1 us-ascii windows-1252 x-cp1252"},
    {"windows-1253", "cp1253 windows-1253 x-cp1253"},
    {"windows-1254", "cp1254 csisolatin5 iso-8859-9 iso-ir-148 iso8859-9 iso88599 iso_8859-9 iso_8859-9:1989 l5 "
                     "latin5 windows-1254 x-cp1254"},
    {"windows-1255", "cp1255 windows-1255 x-cp1255"},
    {"windows-1256", "cp1256 windows-1256 x-cp1256"},
    {"windows-1257", "cp1257 windows-1257 x-cp1257"},
    {"windows-1258", "cp1258 windows-1258 x-cp1258"},
    {"x-mac-cyrillic", "x-mac-cyrillic x-mac-ukrainian"},
    {"GBK", "chinese csgb2312 csiso58gb231280 gb2312 gb_2312 gb_2312-80 gbk iso-ir-58 x-gbk"},
    {"gb18030", "gb18030"},
    {"Big5", "big5 big5-hkscs cn-big5 csbig5 x-x-big5"},
    {"EUC-JP", "cseucpkdfmtjapanese euc-jp x-euc-jp"},
    {"ISO-2022-JP", "csiso2022jp iso-2022-jp"},
    {"Shift_JIS", "csshiftjis ms932 ms_kanji shift-jis shift_jis sjis windows-31j x-sjis"},
    {"EUC-KR", "cseuckr csksc56011987 euc-kr iso-ir-149 korean ks_c_5601-1987 ks_c_5601-1989 ksc5601 ksc_5601 "
               "windows-949"},
    {"replacement", "csiso2022kr hz-gb-2312 iso-2022-cn iso-2022-cn-ext iso-2022-kr replacement"},
    {"UTF-16BE", "unicodefffe utf-16be"},
    {"UTF-16LE", "csunicode iso-10646-ucs-2 ucs-2 unicode unicodefeff utf-16 utf-16le"},
    {"x-user-defined", "x-user-defined"},
};
// clang-format on

bool isHttpSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

QByteArrayView trimmed(QByteArrayView text)
{
    while (!text.isEmpty() && isHttpSpace(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && isHttpSpace(text.back()))
        text.chop(1);
    return text;
}

// The media type of a Content-Type, lower case, and its first charset parameter (a quoted value unquoted).
struct MediaType {
    QByteArray essence;
    QByteArray charset;
};

MediaType parseType(QByteArrayView type)
{
    MediaType media;
    qsizetype at = type.indexOf(';');
    media.essence = trimmed(type.first(at < 0 ? type.size() : at)).toByteArray().toLower();
    while (at >= 0 && at < type.size()) {
        const qsizetype nameStart = at + 1;
        const qsizetype equals = type.indexOf('=', nameStart);
        const qsizetype semicolon = type.indexOf(';', nameStart);
        if (equals < 0 || (semicolon >= 0 && semicolon < equals)) {
            at = semicolon;
            continue;
        }
        const QByteArray name = trimmed(type.sliced(nameStart, equals - nameStart)).toByteArray().toLower();
        qsizetype i = equals + 1;
        while (i < type.size() && isHttpSpace(type.at(i)))
            ++i;
        QByteArray value;
        if (i < type.size() && type.at(i) == '"') {
            for (++i; i < type.size() && type.at(i) != '"'; ++i) {
                if (type.at(i) == '\\' && i + 1 < type.size())
                    ++i;
                value += type.at(i);
            }
            at = type.indexOf(';', i);
        } else {
            at = type.indexOf(';', i);
            value = trimmed(type.sliced(i, (at < 0 ? type.size() : at) - i)).toByteArray();
        }
        if (name == "charset" && media.charset.isEmpty())
            media.charset = value;
    }
    return media;
}

// The encoding a charset label names, or nullptr.
const char *encodingOf(QByteArrayView label)
{
    const QByteArray wanted = trimmed(label).toByteArray().toLower();
    if (wanted.isEmpty())
        return nullptr;
    for (const Encoding &encoding : kEncodings) {
        for (QByteArrayView rest(encoding.labels); !rest.isEmpty();) {
            const qsizetype space = rest.indexOf(' ');
            const QByteArrayView one = space < 0 ? rest : rest.first(space);
            if (one == wanted)
                return encoding.name;
            rest = space < 0 ? QByteArrayView() : rest.sliced(space + 1);
        }
    }
    return nullptr;
}

// UTF-8 as browsers decode it: each maximal invalid sequence is one replacement character (Qt's decoder
// replaces each byte of a cut-off sequence, and holds or drops one at the end).
QString decodeUtf8(QByteArrayView bytes)
{
    QString out;
    out.reserve(bytes.size());
    char32_t cp = 0;
    int needed = 0;
    int seen = 0;
    unsigned lower = 0x80;
    unsigned upper = 0xBF;
    for (qsizetype i = 0; i < bytes.size();) {
        const auto byte = static_cast<unsigned char>(bytes.at(i));
        if (needed == 0) {
            ++i;
            if (byte < 0x80) {
                out += QChar(char16_t(byte));
            } else if (byte >= 0xC2 && byte <= 0xDF) {
                needed = 1;
                cp = byte & 0x1F;
            } else if (byte >= 0xE0 && byte <= 0xEF) {
                lower = byte == 0xE0 ? 0xA0 : 0x80;
                upper = byte == 0xED ? 0x9F : 0xBF;
                needed = 2;
                cp = byte & 0x0F;
            } else if (byte >= 0xF0 && byte <= 0xF4) {
                lower = byte == 0xF0 ? 0x90 : 0x80;
                upper = byte == 0xF4 ? 0x8F : 0xBF;
                needed = 3;
                cp = byte & 0x07;
            } else {
                out += QChar(kReplacement);
            }
            continue;
        }
        if (byte < lower || byte > upper) {
            // The sequence ends here; the byte starts the next one.
            needed = seen = 0;
            lower = 0x80;
            upper = 0xBF;
            out += QChar(kReplacement);
            continue;
        }
        ++i;
        lower = 0x80;
        upper = 0xBF;
        cp = (cp << 6) | (byte & 0x3F);
        if (++seen == needed) {
            out += QChar::fromUcs4(cp);
            needed = seen = 0;
        }
    }
    if (needed != 0)
        out += QChar(kReplacement);
    return out;
}

// UTF-16 as the engine decodes it: a surrogate without its partner is a replacement character, and what is
// left waiting at the end (an odd byte, a first surrogate) is dropped.
QString decodeUtf16(QByteArrayView bytes, bool bigEndian)
{
    // Stateful, so that an odd last byte is held back rather than replaced; a mark is text here (the
    // caller took off the first one).
    QStringDecoder decoder(bigEndian ? QStringDecoder::Utf16BE : QStringDecoder::Utf16LE,
                           QStringDecoder::Flag::ConvertInitialBom);
    QString out = decoder.decode(bytes);
    // Qt passes lone surrogates through; the engine replaces them.
    if (!out.isEmpty() && out.back().isHighSurrogate())
        out.chop(1);
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out.at(i);
        if (c.isHighSurrogate() && i + 1 < out.size() && out.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            out[i] = QChar(kReplacement);
    }
    return out;
}

// A code page of the system's conversion library. A sequence cut off by the end of the body is replaced as
// one cut off by a line break would be, as the engine does at the end.
QString decodeWith(const char *name, QByteArrayView bytes)
{
    QStringDecoder decoder(name);
    if (!decoder.isValid())
        return QString::fromLatin1(bytes);
    QString text = decoder.decode(bytes);
    QString tail = decoder.decode(QByteArrayView("\n"));
    if (tail.endsWith(u'\n'))
        tail.chop(1);
    return text + tail;
}

QString decode(const char *encoding, QByteArrayView bytes)
{
    const QByteArrayView name(encoding);
    if (name == "UTF-8")
        return decodeUtf8(bytes);
    if (name == "UTF-16LE" || name == "UTF-16BE")
        return decodeUtf16(bytes, name == "UTF-16BE");
    if (name == "replacement")
        return bytes.isEmpty() ? QString() : QString(QChar(kReplacement));
    if (name == "x-user-defined") {
        QString out(bytes.size(), Qt::Uninitialized);
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            const auto b = static_cast<unsigned char>(bytes.at(i));
            out[i] = QChar(char16_t(b < 0x80 ? b : 0xF780 + b - 0x80));
        }
        return out;
    }
    return decodeWith(encoding, bytes);
}

enum class Case { None, Lower, Upper };

// The case of a letter of Russian (or Ukrainian and Belarusian) text; None for anything else.
Case cyrillicCase(char16_t c)
{
    if ((c >= u'а' && c <= u'я') || c == u'ё' || c == u'і' || c == u'ї' || c == u'є' || c == u'ґ' || c == u'ў')
        return Case::Lower;
    if ((c >= u'А' && c <= u'Я') || c == u'Ё' || c == u'І' || c == u'Ї' || c == u'Є' || c == u'Ґ' || c == u'Ў')
        return Case::Upper;
    return Case::None;
}

// How much a non-ASCII character looks like part of Russian text, by the frequency of its letter (tenths of a
// percent): an upper-case letter counts half at the start of a word, in full inside a word of capitals, and
// against the text right after a lower-case letter; a character that is neither a letter nor punctuation of
// such text counts against it.
int cyrillicWeight(char16_t c, Case before)
{
    // а б в г д е ж з и й к л м н о п р с т у ф х ц ч ш щ ъ ы ь э ю я
    static constexpr std::array<int, 32> kFrequency = {80, 16, 45, 17, 30, 85, 9, 17, 74, 12, 35, 44, 32, 67, 110, 28,
                                                       47, 55, 63, 26, 3,  10, 5, 14, 7,  4,  1,  19, 17, 3,  6,   20};
    static constexpr std::u16string_view kPunctuation = u"\u00A0«»—–…№„“”‘’·";
    switch (cyrillicCase(c)) {
    case Case::Lower: return c >= u'а' && c <= u'я' ? kFrequency[c - u'а'] : 5;
    case Case::Upper: {
        const int frequency = c >= u'А' && c <= u'Я' ? kFrequency[c - u'А'] : 5;
        return before == Case::Lower ? -30 : before == Case::Upper ? frequency : frequency / 2;
    }
    case Case::None: break;
    }
    if (c >= 0x80 && c <= 0x9F)
        return -100; // control characters: never in a text
    return kPunctuation.find(c) != std::u16string_view::npos ? 0 : -20;
}

// What the engine shows of a body whose encoding nobody named. It never takes a body for UTF-8 (so that
// sites name it), and shows it as its default, Windows-1252, unless the text reads as Cyrillic words in
// one of the Cyrillic code pages.
QString guess(QByteArrayView bytes)
{
    qsizetype high = 0;
    qsizetype inRuns = 0; // non-ASCII bytes next to another one: Cyrillic words are runs of them
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (static_cast<unsigned char>(bytes.at(i)) < 0x80)
            continue;
        ++high;
        if ((i > 0 && static_cast<unsigned char>(bytes.at(i - 1)) >= 0x80) ||
            (i + 1 < bytes.size() && static_cast<unsigned char>(bytes.at(i + 1)) >= 0x80))
            ++inRuns;
    }
    if (high == 0 || bytes.isValidUtf8() || inRuns * 2 < high)
        return decode("windows-1252", bytes);

    QString best;
    qint64 bestScore = 0;
    for (const char *name : {"windows-1251", "KOI8-R", "IBM866", "ISO-8859-5"}) {
        QString text = decode(name, bytes);
        qint64 score = 0;
        Case before = Case::None;
        for (QChar c : std::as_const(text)) {
            if (c.unicode() >= 0x80)
                score += cyrillicWeight(c.unicode(), before);
            before = cyrillicCase(c.unicode());
        }
        if (score > bestScore) {
            bestScore = score;
            best = std::move(text);
        }
    }
    if (bestScore >= 20 * high)
        return best;
    return decode("windows-1252", bytes);
}

// A plain text whose first 512 bytes hold control bytes that no text has is taken for a binary file, of
// which the browser shows no text (its own sniffing of text/plain).
bool looksBinary(QByteArrayView body)
{
    for (char c : body.first(std::min<qsizetype>(body.size(), 512))) {
        const auto b = static_cast<unsigned char>(c);
        if (b <= 0x08 || b == 0x0B || (b >= 0x0E && b <= 0x1A) || (b >= 0x1C && b <= 0x1F))
            return true;
    }
    return false;
}

// The page's text of a text document: one leading U+FEFF goes (a second byte order mark), every line break
// is a line feed, and a NUL a replacement character.
QString asPageText(QString text)
{
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    text.replace(QChar(u'\0'), QChar(kReplacement));
    return text;
}

} // namespace

bool isPlainText(QByteArrayView contentType)
{
    const QByteArrayView type = trimmed(contentType);
    return type.isEmpty() || parseType(type).essence == "text/plain";
}

std::optional<QString> bodyText(QByteArrayView body, QByteArrayView contentType)
{
    // A byte order mark says text, and decides over the charset.
    if (body.startsWith("\xEF\xBB\xBF"))
        return asPageText(decode("UTF-8", body.sliced(3)));
    if (body.startsWith("\xFE\xFF"))
        return asPageText(decode("UTF-16BE", body.sliced(2)));
    if (body.startsWith("\xFF\xFE"))
        return asPageText(decode("UTF-16LE", body.sliced(2)));
    if (looksBinary(body))
        return std::nullopt;
    if (const char *encoding = encodingOf(parseType(contentType).charset))
        return asPageText(decode(encoding, body));
    return asPageText(guess(body));
}

} // namespace PlainText
