#include "files.h"
#include "pages/page_request.h"
#include "profiles.h"
#include "request_decoding.h"
#include "shared/settings.h"

#include <QTemporaryDir>
#include <QTest>

using PageRequest::Outcome;

namespace {

const QString kBase = QStringLiteral("https://zarnet.example");
const QString kCreatePath = QStringLiteral("/new_page_prog.php?s=");
const QString kRenamePath = QStringLiteral("/rename_page.php?s=");
const QString kBadPurse = QStringLiteral("Неверный номер кошелька");
const QString kNoName = QStringLiteral("Не введено новое имя");
const QString kNotLetter = QStringLiteral("Имя должно начинаться с буквы");

Settings siteSettings(const QString &credential)
{
    Settings s = settingsAt(0, kBase);
    s.profile.Credential = credential;
    return s;
}

Settings loadIni(const QTemporaryDir &dir, const QByteArray &siteGroup)
{
    if (!writeIni(dir.path(),
                  "[site]\nbase=https://zarnet.example\n" + siteGroup + "[profile]\nlevel=1\ncredential=0A1B\n"))
        qFatal("cannot write vesko.ini");
    return Settings::load(dir.path());
}

// The request text the site reads from an address, or a null string when the address is not base + path + hex.
QString sentText(const Outcome &outcome, const QString &path)
{
    return decodeRequestParameter(requestParameter(outcome.address, kBase + path));
}

} // namespace

class TestPagesRequest : public QObject {
    Q_OBJECT
private slots:
    void request_data()
    {
        QTest::addColumn<bool>("create"); // false: rename
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("credential");
        QTest::addColumn<QString>("error"); // empty: the request is made
        QTest::addColumn<int>("hexDigits"); // of the s= parameter; -1: not checked here

        const QString cred = QStringLiteral("0A1B2C3D");
        QTest::newRow("purse Z and twelve zeros") << true << "Z000000000000" << cred << QString() << 94 + 2 * 8;
        QTest::newRow("purse, empty credential") << true << "Z123456789012" << QString() << QString() << 94;
        QTest::newRow("purse 11 digits") << true << "Z12345678901" << cred << kBadPurse << -1;
        QTest::newRow("purse 13 digits") << true << "Z1234567890123" << cred << kBadPurse << -1;
        QTest::newRow("purse 14 digits") << true << "Z12345678901234" << cred << kBadPurse << -1;
        QTest::newRow("purse lowercase z first") << true << "z123456789012" << cred << kBadPurse << -1;
        QTest::newRow("purse ZZ and 11 digits") << true << "ZZ12345678901" << cred << kBadPurse << -1;
        QTest::newRow("purse without its Z") << true << "123456789012" << cred << kBadPurse << -1;
        QTest::newRow("purse empty") << true << "" << cred << kBadPurse << -1;
        QTest::newRow("name letter then digits") << false << "a123" << cred << QString() << -1;
        QTest::newRow("name Abc1") << false << "Abc1" << cred << QString() << -1;
        QTest::newRow("name aBC1, same letters") << false << "aBC1" << cred << QString() << -1;
        QTest::newRow("name, empty credential") << false << "page" << QString() << QString() << -1;
        QTest::newRow("name digit first") << false << "7page" << cred << kNotLetter << -1;
        QTest::newRow("name 0 first") << false << "0page" << cred << kNotLetter << -1;
        QTest::newRow("name empty") << false << "" << cred << kNoName << -1;
        QTest::newRow("pasted name, Cyrillic first") << false << "Жук" << cred << QString() << -1;
        QTest::newRow("pasted name, blank first") << false << " page" << cred << kNotLetter << -1;
        QTest::newRow("pasted name, underscore first") << false << "_page" << cred << kNotLetter << -1;
        QTest::newRow("pasted name with address characters") << false << "a&s=1#/?" << cred << QString() << -1;
    }
    void request()
    {
        QFETCH(bool, create);
        QFETCH(QString, value);
        QFETCH(QString, credential);
        QFETCH(QString, error);
        QFETCH(int, hexDigits);

        const Settings s = siteSettings(credential);
        const Outcome out = create ? PageRequest::createPage(s, value) : PageRequest::renamePage(s, value);
        QCOMPARE(out.error, error);
        if (!error.isEmpty()) {
            QVERIFY(out.address.isEmpty());
            return;
        }
        const QString path = create ? kCreatePath : kRenamePath;
        const QString prefix = create ? kCreateKey : kRenameKey;
        // The whole text as typed, case included, and the ":" even before an empty credential.
        QCOMPARE(sentText(out, path), prefix + value + u':' + credential);
        if (hexDigits >= 0)
            QCOMPARE(requestParameter(out.address, kBase + path).size(), qsizetype(hexDigits));
    }

    // The two addresses exactly as the project site receives them, for a fixed purse, name and credential
    // with the built-in keys.
    void addressesTheSiteReceives()
    {
        const Settings s = siteSettings(QStringLiteral("0A1B2C3D"));
        QCOMPARE(PageRequest::createPage(s, u"Z123456789012").address,
                 QStringLiteral("https://zarnet.example/new_page_prog.php?s="
                                "D7CD53C7D7B7CDB46339CA614A676F5B5316B2E2AF6F394AE16FE2E2B7CA94616DA2"
                                "39F86FB74D4EE14A5BB239F86DB2293933F81C6FA9"));
        QCOMPARE(PageRequest::renamePage(s, u"Vesko7").address,
                 QStringLiteral("https://zarnet.example/rename_page.php?s="
                                "B24DAF3147798F5B161561B416555B6194538FF8D7CA39AA67CAC7674D676D1850AF"
                                "53CDE16DB2293933F81C6FA9"));
    }

    // Pasted purses: the twelve characters are tested as a number in the participant's locale.
    void purseNumberFollowsLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("purse");
        QTest::addColumn<bool>("valid");
        QTest::newRow("C, leading blank") << "C"
                                          << "Z 12345678901" << true;
        QTest::newRow("C, trailing blank") << "C"
                                           << "Z12345678901 " << true;
        QTest::newRow("C, sign") << "C"
                                 << "Z+12345678901" << true;
        QTest::newRow("C, letter at the end") << "C"
                                              << "Z12345678901x" << false;
        QTest::newRow("C, infinity") << "C"
                                     << "Z         inf" << false;
        QTest::newRow("C, not a number") << "C"
                                         << "Z         nan" << false;
        QTest::newRow("en_US, its separators") << "en_US"
                                               << "Z1,234,567.89" << true;
        QTest::newRow("de_DE, English separators") << "de_DE"
                                                   << "Z1,234,567.89" << false;
        QTest::newRow("de_DE, its separators") << "de_DE"
                                               << "Z1.234.567,89" << true;
    }
    void purseNumberFollowsLocale()
    {
        QFETCH(QString, locale);
        QFETCH(QString, purse);
        QFETCH(bool, valid);
        QCOMPARE(PageRequest::isPurseNumber(purse, QLocale(locale)), valid);
    }

    void signingPrefixForm_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<int>("keyLength");
        QTest::addColumn<bool>("valid");
        const QString k32 = QStringLiteral("abcdefghijklmnopqrstuvwxyz012345");
        const QString k30 = k32.left(30);
        QTest::newRow("built-in create") << Settings::defaultCreatePrefix() << 32 << true;
        QTest::newRow("built-in rename") << Settings::defaultRenamePrefix() << 30 << true;
        QTest::newRow("32 and colon") << k32 + u':' << 32 << true;
        QTest::newRow("30 and colon") << k30 + u':' << 30 << true;
        QTest::newRow("32 where 30 belong") << k32 + u':' << 30 << false;
        QTest::newRow("31 and colon") << k32.left(31) + u':' << 32 << false;
        QTest::newRow("no colon") << k32 + u'6' << 32 << false;
        QTest::newRow("colon inside") << k32.left(16) + u':' + k32.mid(17) + u':' << 32 << false;
        QTest::newRow("uppercase") << k32.toUpper() + u':' << 32 << false;
        QTest::newRow("Cyrillic") << QStringLiteral("а") + k32.mid(1) + u':' << 32 << false;
        QTest::newRow("blank") << k30.left(29) + u' ' + u':' << 30 << false;
        QTest::newRow("empty") << QString() << 30 << false;
    }
    void signingPrefixForm()
    {
        QFETCH(QString, prefix);
        QFETCH(int, keyLength);
        QFETCH(bool, valid);
        QCOMPARE(PageRequest::isSigningPrefix(prefix, keyLength), valid);
    }

    void configuredPrefixesAreSent()
    {
        QTemporaryDir dir;
        const QString create = QStringLiteral("0123456789abcdefghijklmnopqrstuv:");
        const QString rename = QStringLiteral("zyxwvutsrqponmlkjihgfedcba9876:");
        const Settings s =
            loadIni(dir, "create_prefix=" + create.toLatin1() + "\nrename_prefix=" + rename.toLatin1() + "\n");
        QCOMPARE(sentText(PageRequest::createPage(s, u"Z000000000000"), kCreatePath),
                 create + QStringLiteral("Z000000000000:0A1B"));
        QCOMPARE(sentText(PageRequest::renamePage(s, u"page"), kRenamePath), rename + QStringLiteral("page:0A1B"));
    }

    // A wrong key in vesko.ini stops its own request with a box that names the setting, never the key itself.
    void badConfiguredPrefix_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("create");
        QTest::addColumn<QString>("key");
        QTest::newRow("create, uppercase") << QByteArray("create_prefix=NOKVN4OLR1DH8Z39KM0PS31873PP4DQH:") << true
                                           << "NOKVN4OLR1DH8Z39KM0PS31873PP4DQH:";
        QTest::newRow("create, rename's length")
            << QByteArray("create_prefix=05sucwj9mxhlmf9hqkj2nd1azdvz5z:") << true << "05sucwj9mxhlmf9hqkj2nd1azdvz5z:";
        QTest::newRow("create, empty") << QByteArray("create_prefix=") << true << "";
        QTest::newRow("rename, no colon") << QByteArray("rename_prefix=05sucwj9mxhlmf9hqkj2nd1azdvz5zq") << false
                                          << "05sucwj9mxhlmf9hqkj2nd1azdvz5zq";
    }
    void badConfiguredPrefix()
    {
        QFETCH(QByteArray, line);
        QFETCH(bool, create);
        QFETCH(QString, key);
        QTemporaryDir dir;
        const Settings s = loadIni(dir, line + '\n');

        const Outcome bad = create ? PageRequest::createPage(s, u"Z000000000000") : PageRequest::renamePage(s, u"page");
        QVERIFY(bad.address.isEmpty());
        const QString setting = create ? QStringLiteral("create_prefix") : QStringLiteral("rename_prefix");
        QCOMPARE(bad.error, create ? QStringLiteral("Неверная настройка create_prefix в vesko.ini: нужны 32 строчные "
                                                    "латинские буквы или цифры и двоеточие в конце.")
                                   : QStringLiteral("Неверная настройка rename_prefix в vesko.ini: нужно 30 строчных "
                                                    "латинских букв или цифр и двоеточие в конце."));
        QVERIFY(bad.error.startsWith(QStringLiteral("Неверная настройка ") + setting));
        if (!key.isEmpty())
            QVERIFY(!bad.error.contains(key));

        // The other request keeps its built-in key.
        const Outcome other =
            create ? PageRequest::renamePage(s, u"page") : PageRequest::createPage(s, u"Z000000000000");
        QVERIFY(other.error.isEmpty());
        QVERIFY(sentText(other, create ? kRenamePath : kCreatePath).startsWith(create ? kRenameKey : kCreateKey));
    }
};

QTEST_GUILESS_MAIN(TestPagesRequest)
#include "test_pages_request.moc"
