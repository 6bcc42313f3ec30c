// The page requests on any purse, name and credential text.
#include "codec/ansi_code_page.h"
#include "codec/codec.h"
#include "pages/page_request.h"
#include "shared/settings.h"

#include <cstdint>
#include <cstdlib>

namespace {

// The input is three 16-bit texts separated by the unit 0xFFFF.
QList<QString> pieces(const uint8_t *data, size_t size)
{
    QList<QString> out{QString()};
    for (size_t i = 0; i + 1 < size; i += 2) {
        const char16_t u = char16_t(data[i] | (data[i + 1] << 8));
        if (u == 0xFFFF && out.size() < 3)
            out.append(QString());
        else
            out.last().append(QChar(u));
    }
    while (out.size() < 3)
        out.append(QString());
    return out;
}

// The s= parameter must be exactly the hex form of prefix, value, ":", credential, and nothing else
// may follow the fixed start of the address.
void check(const PageRequest::Outcome &o, const QString &start, const QString &prefix, const QString &value,
           const QString &credential)
{
    if (o.address.isEmpty() == o.error.isEmpty())
        std::abort();
    if (o.address.isEmpty())
        return;
    if (!o.address.startsWith(start))
        std::abort();
    const QString hex = o.address.mid(start.size());
    if (hex != Hex_Code(prefix + value + u':' + credential))
        std::abort();
    for (QChar c : hex)
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F')))
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<QString> p = pieces(data, size);
    Settings s;
    s.siteBase = QStringLiteral("http://127.0.0.1:8765");
    s.createPrefix = Settings::defaultCreatePrefix();
    s.renamePrefix = Settings::defaultRenamePrefix();
    s.profile.Credential = p.at(2);

    const auto created = PageRequest::createPage(s, p.at(0));
    check(created, s.siteBase + QStringLiteral("/new_page_prog.php?s="), s.createPrefix, p.at(0), p.at(2));
    if (!created.address.isEmpty() && (p.at(0).size() != 13 || p.at(0).at(0) != u'Z'))
        std::abort();

    const auto renamed = PageRequest::renamePage(s, p.at(1));
    check(renamed, s.siteBase + QStringLiteral("/rename_page.php?s="), s.renamePrefix, p.at(1), p.at(2));
    if (!renamed.address.isEmpty() && (p.at(1).isEmpty() || !p.at(1).at(0).isLetter()))
        std::abort();
    return 0;
}
