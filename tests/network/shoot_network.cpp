// Screenshots of "Моя сеть" with rows and the notice, and of the participant view, for `make screenshots`.
#include "controls.h"
#include "files.h"
#include "network/ledger.h"
#include "network/ledger_file.h"
#include "network/ledger_text.h"
#include "network/web_view_window.h"
#include "network/web_window.h"
#include "profiles.h"
#include "shared/profile.h"
#include "shoot.h"

#include <QApplication>
#include <QListWidget>
#include <QTemporaryDir>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    prepareShots();
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");

    QTemporaryDir dir;
    if (!writeFile(LedgerFile::path(dir.path()),
                   "\"318204775102\",1\r\n\"204911380657\",1\r\n\"318204775102\",2\r\n\"120034567891\",1\r\n"
                   "\"417700912345\",1\r\n\"265512093344\",1\r\n\"318204775102\",3\r\n"))
        return 1;

    const Profile profile = profileAt(1);
    Ledger ledger;
    int rc = 0;
    {
        WebWindow web(ledger, profile, dir.path(), nullptr);
        web.show();
        part<QListWidget>(web, u"List1")->setCurrentRow(0);
        rc |= shootWindow(&web, out, QStringLiteral("web")) ? 0 : 1;

        const QString first = ledger.Net_WMID(0);
        ledger.setNet_Row({first, LedgerText::row(first, ledger.highestLevel(first))});
        WebViewWindow view(ledger, &web);
        view.show();
        rc |= shootWindow(&view, out, QStringLiteral("web_view")) ? 0 : 1;
    }
    return rc;
}
