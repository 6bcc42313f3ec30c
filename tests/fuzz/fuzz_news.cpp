// The news parser on any body text.
#include "main_window/news.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString body = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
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
    return 0;
}
