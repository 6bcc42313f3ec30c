// The window "Профиль участника" driven from the keyboard, with the message boxes answered and recorded
// and vesko.ini a real file.
#include "controls.h"
#include "files.h"
#include "focus_shots.h"
#include "keys.h"
#include "profile/profile_window.h"
#include "recorders.h"
#include "widget_test_main.h"

#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

const QString kNoCredential = u"Укажите идентификатор, под которым сайт проекта знает Вас"_s;
const QString kBadCredential = u"Идентификатор на сайте указан неверно: в нём могут быть только цифры 0–9 и "
                               u"заглавные латинские буквы A–F."_s;
const QString kNoSite = u"Укажите адрес сайта проекта: адрес вида https://сайт."_s;
const QString kBadSite = u"Адрес сайта проекта указан неверно: нужен адрес вида https://сайт (http или https, имя "
                         u"сайта, порт и путь по желанию; без имени пользователя, запроса и фрагмента)."_s;
const QString kNoLevel = u"Выберите свой уровень в списке «Ваш уровень»."_s;
const QString kBadEmail = u"E-mail куратора указан неверно: нужен один адрес вида curator@example.org — один знак "
                          u"«@», без пробелов, запятых и точек с запятой."_s;

ProfileFields fieldsOf(const QString &site, int level, const QString &email, const QString &credential)
{
    ProfileFields f;
    f.site = site;
    f.level = level;
    f.curatorEMail = email;
    f.credential = credential;
    return f;
}

// The window open on a program folder of its own, active, as the participant finds it.
struct OpenWindow {
    ScriptedDialogs dialogs;
    QTemporaryDir dir;
    ProfileWindow window;
    QLineEdit *site = part<QLineEdit>(window, u"Text_Site");
    QComboBox *level = part<QComboBox>(window, u"Combo1");
    QLineEdit *email = part<QLineEdit>(window, u"Text_EMail");
    QLineEdit *credential = part<QLineEdit>(window, u"Text_Credential");

    explicit OpenWindow(const ProfileFields &fields, bool newsFetched = false)
        : window(fields, dir.path(), newsFetched, nullptr)
    {
        window.show();
        if (!waitForKeys(window))
            qFatal("profile window not active");
    }
    QString ini() const { return dir.filePath(u"vesko.ini"_s); }
    QString focus() const
    {
        QWidget *f = QApplication::focusWidget();
        return f ? f->objectName() : u"<none>"_s;
    }
};

} // namespace

class TestProfileWindow : public QObject {
    Q_OBJECT
private slots:
    void looksAsDesigned()
    {
        OpenWindow w(fieldsOf(u"https://zarnet.example"_s, 2, u"c@example.org"_s, u"0A1B"_s));
        QCOMPARE(w.window.windowTitle(), u"Профиль участника"_s);
        QCOMPARE(w.window.size(), QSize(393, 241));
        QCOMPARE(w.window.minimumSize(), w.window.maximumSize());
        QStringList labels;
        for (const char16_t *name : {u"Label1", u"Label2", u"Label3", u"Label4"}) {
            auto *label = part<QLabel>(w.window, name);
            QVERIFY(label->font().bold());
            QCOMPARE(label->textFormat(), Qt::PlainText);
            labels << label->text();
        }
        QCOMPARE(labels, (QStringList{u"Адрес сайта проекта:"_s, u"Ваш уровень:"_s, u"E-mail куратора:"_s,
                                      u"Ваш идентификатор на сайте:"_s}));
        QStringList levels;
        for (int i = 0; i < w.level->count(); ++i)
            levels << w.level->itemText(i);
        QCOMPARE(levels, (QStringList{u"Начало"_s, u"1 Уровень"_s, u"2 Уровень"_s, u"3 Уровень"_s, u"4 Уровень"_s}));
        QCOMPARE(w.level->currentText(), u"2 Уровень"_s);
        QCOMPARE(w.email->text(), u"c@example.org"_s);
        QCOMPARE(w.credential->text(), u"0A1B"_s);
        QVERIFY(!w.email->font().bold());
        auto *save = part<QPushButton>(w.window, u"Command1");
        QCOMPARE(save->text(), u"Сохранить"_s);
        QVERIFY(save->isDefault());
        QCOMPARE(part<QPushButton>(w.window, u"Command2")->text(), u"Отмена"_s);
        // The news of this run has not come yet: nothing to say under the address.
        QVERIFY(!part<QLabel>(w.window, u"Label_SiteNote")->isVisible());
    }

    // Once the news has come from the address in effect, the window says when a new one is fetched from.
    void aNewAddressCountsForTheNewsAtTheNextStart()
    {
        OpenWindow w(fieldsOf(u"https://zarnet.example"_s, 0, {}, {}), true);
        auto *note = part<QLabel>(w.window, u"Label_SiteNote");
        QVERIFY(note->isVisible());
        QCOMPARE(note->text(), u"Новости с нового адреса загрузятся при следующем запуске программы."_s);
    }

    // What a screen reader says of each control: its caption; of the address, also the note under it.
    void accessibleNames()
    {
        OpenWindow w(fieldsOf(u"https://zarnet.example"_s, 1, {}, {}), true);
        QCOMPARE(accessibleName(&w.window), u"Профиль участника"_s);
        QCOMPARE(accessibleRole(&w.window), QAccessible::Dialog);
        QCOMPARE(accessibleName(w.site), u"Адрес сайта проекта:"_s);
        QCOMPARE(QAccessible::queryAccessibleInterface(w.site)->text(QAccessible::Description),
                 u"Новости с нового адреса загрузятся при следующем запуске программы."_s);
        QCOMPARE(accessibleLabel(w.level), u"Ваш уровень:"_s);
        QCOMPARE(accessibleName(w.email), u"E-mail куратора:"_s);
        QCOMPARE(accessibleName(w.credential), u"Ваш идентификатор на сайте:"_s);
        QCOMPARE(accessibleName(part<QPushButton>(w.window, u"Command1")), u"Сохранить"_s);
        QCOMPARE(accessibleName(part<QPushButton>(w.window, u"Command2")), u"Отмена"_s);
    }

    // Each stop of the Tab order looks different with the focus, the default button "Сохранить" too.
    void focusShows_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("before");
        QTest::newRow("the address") << u"Text_Site"_s << u"Command2"_s;
        QTest::newRow("the level") << u"Combo1"_s << u"Text_Site"_s;
        QTest::newRow("the e-mail") << u"Text_EMail"_s << u"Combo1"_s;
        QTest::newRow("the credential") << u"Text_Credential"_s << u"Text_EMail"_s;
        QTest::newRow("the default button") << u"Command1"_s << u"Text_Credential"_s;
        QTest::newRow("Отмена") << u"Command2"_s << u"Command1"_s;
    }
    void focusShows()
    {
        QFETCH(QString, control);
        QFETCH(QString, before);
        OpenWindow w(fieldsOf(u"https://zarnet.example"_s, 1, u"c@example.org"_s, u"0A1B"_s));
        checkFocusShowsAfterTab(w.window, before, control);
    }

    // It opens on the address, whole text selected, so that typing replaces it; Tab goes down the form.
    void focusAndTabOrder()
    {
        OpenWindow w(fieldsOf(u"https://zarnet.example"_s, 0, {}, {}));
        QCOMPARE(w.focus(), u"Text_Site"_s);
        QCOMPARE(w.site->selectedText(), u"https://zarnet.example"_s);
        QCOMPARE(tabVisits(6), (QStringList{u"Combo1"_s, u"Text_EMail"_s, u"Text_Credential"_s, u"Command1"_s,
                                            u"Command2"_s, u"Text_Site"_s}));
        QCOMPARE(tabVisits(6, u"Shift+Tab"_s), (QStringList{u"Command2"_s, u"Command1"_s, u"Text_Credential"_s,
                                                            u"Text_EMail"_s, u"Combo1"_s, u"Text_Site"_s}));
    }

    // Enter in any box presses "Сохранить", the focused button otherwise; Escape is "Отмена" everywhere.
    void keys_data()
    {
        addKeyCases({
            {u"Text_Site", u"Enter", u"saved"_s},
            {u"Text_Site", u"keypad Enter", u"saved"_s},
            {u"Combo1", u"Enter", u"saved"_s},
            {u"Text_EMail", u"Enter", u"saved"_s},
            {u"Text_Credential", u"Enter", u"saved"_s},
            {u"Text_Credential", u"keypad Enter", u"saved"_s},
            {u"Command1", u"Enter", u"saved"_s},
            {u"Command1", u"Space", u"saved"_s},
            {u"Command2", u"Enter", u"cancelled"_s},
            {u"Command2", u"Space", u"cancelled"_s},
            {u"Text_Site", u"Escape", u"cancelled"_s},
            {u"Combo1", u"Escape", u"cancelled"_s},
            {u"Text_Credential", u"Escape", u"cancelled"_s},
            {u"Command1", u"Escape", u"cancelled"_s},
        });
    }
    void keys()
    {
        QFETCH(QString, focus);
        QFETCH(QString, key);
        QFETCH(QString, outcome);
        OpenWindow w(fieldsOf(u"https://s.example"_s, 3, u"c@example.org"_s, u"0A1B"_s));
        part<QWidget>(w.window, focus)->setFocus();
        pressKey(key);
        QString seen = w.window.isVisible()                     ? u"open"_s
                       : w.window.result() == QDialog::Accepted ? u"saved"_s
                                                                : u"cancelled"_s;
        QCOMPARE(seen, outcome);
        QCOMPARE(readFile(w.ini()), outcome == u"saved"
                                        ? QByteArray("[site]\nbase=https://s.example\n[profile]\nlevel=3\n"
                                                     "curator_email=c@example.org\ncredential=0A1B\n")
                                        : QByteArray("<missing>"));
        QVERIFY(w.dialogs.calls.isEmpty());
    }

    // "Отмена" had the focus and lost it: Enter in a box still presses "Сохранить", the designated default.
    void enterPressesSaveAfterTheFocusLeftCancel()
    {
        OpenWindow w(fieldsOf(u"https://s.example"_s, 3, {}, u"0A1B"_s));
        part<QWidget>(w.window, u"Command2")->setFocus();
        QCOMPARE(tabVisits(2), (QStringList{u"Text_Site"_s, u"Combo1"_s}));
        pressKey(u"Enter"_s);
        QCOMPARE(w.window.result(), int(QDialog::Accepted));
        QVERIFY(QFileInfo::exists(w.ini()));
    }

    void theCloseBoxCancels()
    {
        OpenWindow w(fieldsOf(u"https://s.example"_s, 3, {}, u"0A1B"_s));
        w.window.close();
        QCOMPARE(w.window.result(), int(QDialog::Rejected));
        QCOMPARE(readFile(w.ini()), QByteArray("<missing>"));
    }

    // The whole profile typed in: the address replaces the selected one, the level chosen with the arrow
    // keys, the credential typed in small letters.
    void typedAndSaved()
    {
        OpenWindow w(fieldsOf(u"https://zarnet.example"_s, 0, {}, {}));
        QTest::keyClicks(w.site, u"http://127.0.0.1:8765/"_s);
        pressKey(u"Tab"_s);
        pressKey(u"Down"_s);
        pressKey(u"Down"_s);
        pressKey(u"Tab"_s);
        typeText(w.email, u"куратор@пример.рф"_s);
        pressKey(u"Tab"_s);
        QTest::keyClicks(w.credential, u"5ec12e7c0ffee"_s);
        QCOMPARE(w.credential->text(), u"5EC12E7C0FFEE"_s);
        pressKey(u"Enter"_s);
        QVERIFY(!w.window.isVisible());
        QCOMPARE(w.window.result(), int(QDialog::Accepted));
        QCOMPARE(readFile(w.ini()), u"[site]\nbase=http://127.0.0.1:8765\n[profile]\nlevel=2\n"
                                    u"curator_email=куратор@пример.рф\ncredential=5EC12E7C0FFEE\n"_s.toUtf8());
        QCOMPARE(permissionsOf(w.ini()), mode_t(0600));
        const ProfileFields saved = w.window.saved();
        QCOMPARE(saved.site, u"http://127.0.0.1:8765/"_s);
        QCOMPARE(saved.level, 2);
        QCOMPARE(saved.curatorEMail, u"куратор@пример.рф"_s);
        QCOMPARE(saved.credential, u"5EC12E7C0FFEE"_s);
        QVERIFY(w.dialogs.calls.isEmpty());
    }

    // Typed and committed characters pass the hex filter, a small letter becoming a capital; anything else
    // is dropped as it is typed. Editing keys and shortcuts still work.
    void credentialFilter_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("committed"); // by an input method, after the typing
        QTest::addColumn<QString>("box");
        QTest::newRow("digits and capitals") << u"0123456789ABCDEF"_s << QString() << u"0123456789ABCDEF"_s;
        QTest::newRow("small letters become capitals") << u"abcdef"_s << QString() << u"ABCDEF"_s;
        QTest::newRow("letters beyond F") << u"0gG1zZ"_s << QString() << u"01"_s;
        QTest::newRow("blank, sign, point") << u"A -.+B"_s << QString() << u"AB"_s;
        QTest::newRow("Cyrillic") << u"аА0вВ"_s << QString() << u"0"_s;
        QTest::newRow("an input method's commit") << u"1"_s << u"ab2"_s << u"1AB2"_s;
        QTest::newRow("an input method's refused commit") << u"1"_s << u"xaй"_s << u"1A"_s;
    }
    void credentialFilter()
    {
        QFETCH(QString, typed);
        QFETCH(QString, committed);
        QFETCH(QString, box);
        OpenWindow w(fieldsOf(u"https://s.example"_s, 0, {}, {}));
        w.credential->setFocus();
        typeText(w.credential, typed);
        if (!committed.isEmpty())
            commitText(w.credential, committed);
        QCOMPARE(w.credential->text(), box);
        QTest::keyClick(w.credential, Qt::Key_Backspace);
        QCOMPARE(w.credential->text(), box.chopped(1));
        QTest::keyClick(w.credential, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(w.credential->selectedText(), box.chopped(1));
    }

    // Pasted text is not filtered, nor turned into capitals: it is checked at the button.
    void pastedCredentialIsCheckedAtTheButton_data()
    {
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("error"); // empty: saved
        QTest::newRow("hex in capitals") << u"0A1B"_s << QString();
        QTest::newRow("small letters") << u"0a1b"_s << kBadCredential;
        QTest::newRow("a blank inside") << u"0A 1B"_s << kBadCredential;
        QTest::newRow("markup") << u"<b>0A</b>"_s << kBadCredential;
    }
    void pastedCredentialIsCheckedAtTheButton()
    {
        QFETCH(QString, pasted);
        QFETCH(QString, error);
        OpenWindow w(fieldsOf(u"https://s.example"_s, 1, {}, {}));
        w.credential->setFocus();
        paste(w.credential, pasted);
        QCOMPARE(w.credential->text(), pasted);
        pressKey(u"Enter"_s);
        QCOMPARE(w.dialogs.errors(), error.isEmpty() ? QStringList() : QStringList{error});
        QCOMPARE(w.window.isVisible(), !error.isEmpty());
        if (!error.isEmpty()) {
            QCOMPARE(w.focus(), u"Text_Credential"_s);
            QCOMPARE(w.credential->text(), pasted);
            QCOMPARE(readFile(w.ini()), QByteArray("<missing>"));
        }
    }

    // Each field is checked at "Сохранить"; the first refused one is named in the error box, gets the focus,
    // and nothing is written.
    void refusals_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("credential");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("focus");
        const QString s = u"https://s.example"_s, c = u"0A1B"_s, e = u"c@example.org"_s;
        QTest::newRow("no credential") << s << 2 << e << QString() << kNoCredential << u"Text_Credential"_s;
        QTest::newRow("a credential of another form")
            << s << 2 << e << u"0a1b"_s << kBadCredential << u"Text_Credential"_s;
        QTest::newRow("no address") << QString() << 2 << e << c << kNoSite << u"Text_Site"_s;
        QTest::newRow("blanks for an address") << u"   "_s << 2 << e << c << kNoSite << u"Text_Site"_s;
        QTest::newRow("a bare host") << u"zarnet.example"_s << 2 << e << c << kBadSite << u"Text_Site"_s;
        QTest::newRow("ftp") << u"ftp://s.example"_s << 2 << e << c << kBadSite << u"Text_Site"_s;
        QTest::newRow("a user name") << u"https://s.example@other.host"_s << 2 << e << c << kBadSite << u"Text_Site"_s;
        QTest::newRow("a query") << u"https://s.example/?a=1"_s << 2 << e << c << kBadSite << u"Text_Site"_s;
        QTest::newRow("a list of sites") << u"https://s.example,https://t.example"_s << 2 << e << c << kBadSite
                                         << u"Text_Site"_s;
        QTest::newRow("no level chosen") << s << -1 << e << c << kNoLevel << u"Combo1"_s;
        QTest::newRow("e-mail with a name")
            << s << 2 << u"Ivan <ivan@example.org>"_s << c << kBadEmail << u"Text_EMail"_s;
        QTest::newRow("two e-mails with \",\"")
            << s << 2 << u"ivan@example.org,backup@example.org"_s << c << kBadEmail << u"Text_EMail"_s;
        QTest::newRow("two e-mails with \";\"")
            << s << 2 << u"ivan@example.org;backup@example.org"_s << c << kBadEmail << u"Text_EMail"_s;
        QTest::newRow("two \"@\"") << s << 2 << u"a@b@example.org"_s << c << kBadEmail << u"Text_EMail"_s;
        QTest::newRow("no \"@\"") << s << 2 << u"ivan.example.org"_s << c << kBadEmail << u"Text_EMail"_s;
        QTest::newRow("nothing before \"@\"") << s << 2 << u"@example.org"_s << c << kBadEmail << u"Text_EMail"_s;
        QTest::newRow("nothing after \"@\"") << s << 2 << u"ivan@"_s << c << kBadEmail << u"Text_EMail"_s;
        QTest::newRow("a tab inside") << s << 2 << u"ivan@exa\tmple.org"_s << c << kBadEmail << u"Text_EMail"_s;
        QTest::newRow("the address first")
            << u"ftp://s.example"_s << -1 << u"a@b@c"_s << QString() << kBadSite << u"Text_Site"_s;
        QTest::newRow("then the level") << s << -1 << u"a@b@c"_s << QString() << kNoLevel << u"Combo1"_s;
        QTest::newRow("then the e-mail") << s << 0 << u"a@b@c"_s << QString() << kBadEmail << u"Text_EMail"_s;
    }
    void refusals()
    {
        QFETCH(QString, site);
        QFETCH(int, level);
        QFETCH(QString, email);
        QFETCH(QString, credential);
        QFETCH(QString, error);
        QFETCH(QString, focus);
        ProfileFields f = fieldsOf(site, level, email, credential);
        OpenWindow w(f);
        // Wherever the focus was, the focus goes to the field refused.
        const QString from = focus == u"Text_Site" ? u"Text_Credential"_s : u"Text_Site"_s;
        part<QWidget>(w.window, from)->setFocus();
        pressKey(u"Enter"_s);
        QCOMPARE(w.dialogs.asked(), QStringList{u"Ошибка!!!|"_s + error});
        QVERIFY(w.window.isVisible());
        QCOMPARE(w.focus(), focus);
        QCOMPARE(readFile(w.ini()), QByteArray("<missing>"));
        // The boxes keep what was in them.
        QCOMPARE(w.site->text(), site);
        QCOMPARE(w.email->text(), email);
        QCOMPARE(w.credential->text(), credential);
    }

    // A level vesko.ini holds in another form shows as it stands until one of the list is chosen.
    void aRefusedLevelShowsUntilOneIsChosen()
    {
        ProfileFields f = fieldsOf(u"https://s.example"_s, -1, {}, u"0A1B"_s);
        f.refusedLevel = u"7"_s;
        OpenWindow w(f);
        QCOMPARE(w.level->currentIndex(), -1);
        QCOMPARE(w.level->placeholderText(), u"7"_s);
        pressKey(u"Enter"_s);
        QCOMPARE(w.dialogs.errors(), QStringList{kNoLevel});
        QCOMPARE(w.focus(), u"Combo1"_s);
        pressKey(u"Down"_s);
        QCOMPARE(w.level->currentText(), u"Начало"_s);
        pressKey(u"Enter"_s);
        QVERIFY(!w.window.isVisible());
        QCOMPARE(readFile(w.ini()), QByteArray("[site]\nbase=https://s.example\n[profile]\nlevel=0\n"
                                               "curator_email=\ncredential=0A1B\n"));
    }

    // A vesko.ini that cannot be written is named in the box; the window stays for another try or "Отмена".
    void aFileThatCannotBeWrittenIsTold_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("error"); // %1: the file's path
        const QString notRegular = u"Профиль не сохранён: на месте файла %1 не обычный файл (папка, канал, "
                                   u"устройство или ссылка не на файл в папке программы)."_s;
        QTest::newRow("FIFO") << u"fifo"_s << notRegular;
        QTest::newRow("folder") << u"folder"_s << notRegular;
        QTest::newRow("dangling link") << u"dangling"_s << notRegular;
        QTest::newRow("link to /dev/zero") << u"device"_s << notRegular;
        QTest::newRow("more than 1 MB")
            << u"large"_s
            << u"Профиль не сохранён: файл %1 не удалось прочитать целиком, а его остальные строки нужно сохранить."_s;
    }
    void aFileThatCannotBeWrittenIsTold()
    {
        QFETCH(QString, what);
        QFETCH(QString, error);
        OpenWindow w(fieldsOf(u"https://s.example"_s, 1, {}, u"0A1B"_s));
        const QByteArray name = QFile::encodeName(w.ini());
        const QByteArray large = "[profile]\nlevel=2\n" + QByteArray(1 << 20, '#');
        if (what == u"fifo")
            QCOMPARE(mkfifo(name.constData(), 0600), 0);
        else if (what == u"folder")
            QVERIFY(QDir().mkdir(w.ini()));
        else if (what == u"dangling")
            QVERIFY(QFile::link(u"gone"_s, w.ini()));
        else if (what == u"device")
            QVERIFY(QFile::link(u"/dev/zero"_s, w.ini()));
        else
            QVERIFY(writeFile(w.ini(), large));
        pressKey(u"Enter"_s);
        QCOMPARE(w.dialogs.errors(), QStringList{error.arg(w.ini())});
        QVERIFY(w.window.isVisible());
        if (what == u"large")
            QCOMPARE(sha256Of(w.ini()), QCryptographicHash::hash(large, QCryptographicHash::Sha256));
        QVERIFY(!QFileInfo::exists(w.dir.filePath(u"gone"_s)));
        pressKey(u"Escape"_s);
        QCOMPARE(w.window.result(), int(QDialog::Rejected));
    }
};

VESKO_WIDGET_TEST_MAIN(TestProfileWindow)
#include "test_profile_window.moc"
