// Build-time helper: turns a plain level page (UTF-8 HTML) into its stored, scrambled form.
//   page_packer INPUT.html OUTPUT
// The output is what the authoring command writes for the page (Text_Code of it, then CR LF),
// followed by the four bytes "VSK1": six bytes in all that the loader never reads.
#include "codec/ansi_code_page.h"
#include "codec/codec.h"

#include <QFile>
#include <QString>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: page_packer INPUT.html OUTPUT\n");
        return 2;
    }
    QFile in(QString::fromLocal8Bit(argv[1]));
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "page_packer: cannot read %s\n", argv[1]);
        return 1;
    }
    const QString page = QString::fromUtf8(in.readAll());
    if (page.size() > 32767) {
        std::fprintf(stderr, "page_packer: %s has %lld characters, more than a page may hold (32767)\n", argv[1],
                     static_cast<long long>(page.size()));
        return 1;
    }
    for (qsizetype i = 0; i < page.size(); ++i) {
        const QChar c = page.at(i);
        if (Ansi::fromUnicode(c.unicode()) == '?' && c != u'?') {
            std::fprintf(stderr, "page_packer: %s: character U+%04X at %lld is not in Windows-1251\n", argv[1],
                         c.unicode(), static_cast<long long>(i));
            return 1;
        }
    }
    QByteArray stored = Ansi::encode(Text_Code(page));
    stored.append("\r\nVSK1");

    QFile out(QString::fromLocal8Bit(argv[2]));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(stored) != stored.size()) {
        std::fprintf(stderr, "page_packer: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
