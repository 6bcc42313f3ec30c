#include "pages/page_request.h"

#include "codec/codec.h"
#include "shared/settings.h"

#include <cmath>

namespace PageRequest {

namespace {

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isLatinLetter(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// Why a configured key was refused, its length in words that agree with the number.
QString badPrefix(QStringView setting, int keyLength)
{
    const int last = keyLength % 10, lastTwo = keyLength % 100;
    const QString n = QString::number(keyLength);
    QString need;
    if (last == 1 && lastTwo != 11)
        need = QStringLiteral("нужна ") + n + QStringLiteral(" строчная латинская буква или цифра");
    else if (last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14))
        need = QStringLiteral("нужны ") + n + QStringLiteral(" строчные латинские буквы или цифры");
    else
        need = QStringLiteral("нужно ") + n + QStringLiteral(" строчных латинских букв или цифр");
    return QStringLiteral("Неверная настройка ") + setting.toString() + QStringLiteral(" в vesko.ini: ") + need +
           QStringLiteral(" и двоеточие в конце.");
}

QString address(const Settings &settings, QStringView path, QStringView prefix, QStringView value)
{
    return settings.siteBase + path.toString() + Hex_Code(requestText(prefix, value, settings.profile.Credential));
}

} // namespace

bool isPurseCharacter(QChar c)
{
    return isDigit(c) || c == u'Z' || c == u'z';
}

bool isNameCharacter(QChar c)
{
    return isDigit(c) || isLatinLetter(c);
}

bool isPurseNumber(QStringView text, const QLocale &locale)
{
    if (text.size() != 13 || text.front() != u'Z')
        return false;
    bool ok = false;
    const double value = locale.toDouble(text.mid(1), &ok);
    // The parser also reads "inf" and "nan"; they are no purse digits.
    return ok && std::isfinite(value);
}

bool beginsWithLetter(QStringView name)
{
    // Typed names begin with a Latin letter or a digit; other letters arrive only by pasting and count
    // when Unicode says they are letters. One 16-bit unit: a letter outside the BMP does not count.
    return !name.isEmpty() && name.front().isLetter();
}

bool isSigningPrefix(QStringView prefix, int keyLength)
{
    if (prefix.size() != keyLength + 1 || prefix.back() != u':')
        return false;
    for (QChar c : prefix.first(keyLength)) {
        if (!isDigit(c) && !(c >= u'a' && c <= u'z'))
            return false;
    }
    return true;
}

QString requestText(QStringView prefix, QStringView value, QStringView credential)
{
    QString text;
    text.reserve(prefix.size() + value.size() + 1 + credential.size());
    text.append(prefix).append(value).append(u':').append(credential);
    return text;
}

Outcome createPage(const Settings &settings, QStringView purse)
{
    if (!isPurseNumber(purse))
        return {{}, QStringLiteral("Неверный номер кошелька")};
    // The key never appears in the message: like the credential, it is not to be shown.
    if (!isSigningPrefix(settings.createPrefix, kCreateKeyLength))
        return {{}, badPrefix(u"create_prefix", kCreateKeyLength)};
    return {address(settings, u"/new_page_prog.php?s=", settings.createPrefix, purse), {}};
}

Outcome renamePage(const Settings &settings, QStringView name)
{
    if (name.isEmpty())
        return {{}, QStringLiteral("Не введено новое имя")};
    if (!beginsWithLetter(name))
        return {{}, QStringLiteral("Имя должно начинаться с буквы")};
    if (!isSigningPrefix(settings.renamePrefix, kRenameKeyLength))
        return {{}, badPrefix(u"rename_prefix", kRenameKeyLength)};
    return {address(settings, u"/rename_page.php?s=", settings.renamePrefix, name), {}};
}

} // namespace PageRequest
