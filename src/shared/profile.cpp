#include "shared/profile.h"

int Profile::levelOf(QStringView text)
{
    return text.size() == 1 && text.front() >= u'0' && text.front() <= u'4' ? text.front().unicode() - u'0' : -1;
}

bool Profile::isCuratorEMail(QStringView text)
{
    if (text.isEmpty())
        return true;
    const qsizetype at = text.indexOf(u'@');
    if (at <= 0 || at == text.size() - 1 || text.indexOf(u'@', at + 1) >= 0)
        return false;
    for (QChar c : text) {
        if (c.isSpace() || c.category() == QChar::Other_Control || c == u',' || c == u';')
            return false;
    }
    return true;
}

bool Profile::isCredentialCharacter(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F');
}

bool Profile::isCredential(QStringView text)
{
    for (QChar c : text) {
        if (!isCredentialCharacter(c))
            return false;
    }
    return true;
}
