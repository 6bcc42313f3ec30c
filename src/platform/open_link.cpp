#include "platform/open_link.h"

#include "codec/ansi_code_page.h"
#include "platform/shell.h"

bool isOpenableLink(QStringView text)
{
    const qsizetype colon = text.indexOf(u':');
    if (colon <= 0)
        return false;
    const QStringView scheme = text.left(colon);
    for (const char16_t *allowed : {u"http", u"https", u"mailto", u"wmk"}) {
        if (scheme.compare(QStringView(allowed), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void Open_Link(const QString &text)
{
    if (!isOpenableLink(text))
        return;
    // The shell gets the text as the code page carries it: characters it lacks arrive as '?'.
    Shell::current().open(Ansi::decode(Ansi::encode(text)));
}
