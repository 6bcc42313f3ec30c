// The news parser on any body text, and the reading of any plain-text body before it.
#include "main_window/news.h"
#include "main_window/plain_text.h"

#include <cstdint>
#include <cstdlib>

namespace {

// The first byte picks the Content-Type (0xFF: the bytes up to the first line feed are one); the rest is the
// body.
const QByteArray kTypes[] = {
    QByteArray(),
    "text/plain",
    "text/plain; charset=utf-8",
    "text/plain; charset=windows-1251",
    "text/plain; charset=\"koi8-r\"",
    "text/plain; charset=utf-16be",
    "text/plain; charset=shift_jis",
    "text/plain; charset=x-user-defined",
    "text/plain; charset=replacement",
    "text/plain; charset=bogus; charset=latin1",
};

void checkParse(const QString &body)
{
    const QString base = QStringLiteral("http://127.0.0.1:8765");
    const News news = News::parse(body, base);

    qsizetype b = 0;
    while (b < body.size() && body.at(b) == u' ')
        ++b;
    const bool startsOk = QStringView(body).mid(b).startsWith(u"ok");
    if (news.ok != startsOk)
        std::abort();
    if (!news.ok && (news.text != News::failureText() || news.link != base))
        std::abort();
    if (news.ok) {
        // The news text and the link are pieces of the body, never more than it holds.
        if (!body.contains(news.text) || (news.link != base && !body.contains(news.link)))
            std::abort();
        if (news.text.contains(u';') || news.link.contains(u';'))
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    checkParse(QString::fromUtf8(bytes));
    if (bytes.isEmpty())
        return 0;

    QByteArrayView type = kTypes[static_cast<unsigned char>(bytes.front()) % std::size(kTypes)];
    QByteArrayView body = bytes.sliced(1);
    if (bytes.front() == '\xff') {
        // A type of any bytes, up to the first line feed.
        const qsizetype end = body.indexOf('\n');
        type = end < 0 ? body : body.first(end);
        body = end < 0 ? QByteArrayView() : body.sliced(end + 1);
        PlainText::isPlainText(type);
    } else if (!PlainText::isPlainText(type)) {
        std::abort();
    }
    const std::optional<QString> text = PlainText::bodyText(body, type);
    if (!text)
        return 0;
    // The page's text has no carriage return and no NUL, and no more characters than the body has bytes.
    if (text->contains(u'\r') || text->contains(QChar(u'\0')) || text->size() > body.size())
        std::abort();
    checkParse(*text);
    return 0;
}
