// Screenshots of the page management window (after a request, its address shown) and of the help window,
// for `make screenshots`. The shell is a recorder, so nothing is really opened.
#include "controls.h"
#include "help/help_window.h"
#include "pages/new_page_window.h"
#include "profiles.h"
#include "recorders.h"
#include "shared/settings.h"
#include "shoot.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    prepareShots();
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    RecordingShell shell;

    Settings s = settingsAt(0, Settings::defaultSiteBase());
    s.profile.Curator_EMail = QStringLiteral("curator@example.org");
    s.profile.Credential = QStringLiteral("0A1B2C3D4E5F");

    bool ok = true;
    {
        NewPageWindow window(s, nullptr);
        window.show();
        auto *purse = part<QLineEdit>(window, u"Text1");
        purse->end(false);
        QTest::keyClicks(purse, QStringLiteral("123456789012"));
        QTest::keyClicks(part<QLineEdit>(window, u"Text_PageName"), QStringLiteral("Vesko2"));
        QTest::mouseClick(part<QPushButton>(window, u"Command1"), Qt::LeftButton);
        ok = shootWindow(&window, out, QStringLiteral("new_page")) && ok;
    }
    {
        HelpWindow window(s.profile, nullptr);
        window.show();
        ok = shootWindow(&window, out, QStringLiteral("help")) && ok;
    }
    return ok && shell.opened.size() == 1 ? 0 : 1;
}
