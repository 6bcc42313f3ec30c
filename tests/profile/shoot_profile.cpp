// Screenshots of the profile window, as it opens at a first start and with the note that a new address
// counts for the news at the next start, for `make screenshots`. Nothing is saved.
#include "profile/profile_window.h"
#include "shoot.h"

#include <QApplication>
#include <QTemporaryDir>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    prepareShots();
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QTemporaryDir folder;

    ProfileFields fields;
    fields.site = QStringLiteral("https://zarnet.example");
    bool ok = true;
    {
        ProfileWindow window(fields, folder.path(), false, nullptr);
        window.show();
        ok = shootWindow(&window, out, QStringLiteral("profile_first_start")) && ok;
    }
    fields.level = 2;
    fields.curatorEMail = QStringLiteral("curator@example.org");
    fields.credential = QStringLiteral("0A1B2C3D4E5F");
    {
        ProfileWindow window(fields, folder.path(), true, nullptr);
        window.show();
        ok = shootWindow(&window, out, QStringLiteral("profile")) && ok;
    }
    return ok ? 0 : 1;
}
