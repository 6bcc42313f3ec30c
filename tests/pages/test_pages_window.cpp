#include "controls.h"
#include "focus_shots.h"
#include "keys.h"
#include "pages/new_page_window.h"
#include "profiles.h"
#include "recorders.h"
#include "request_decoding.h"
#include "shared/settings.h"
#include "widget_test_main.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

const QString kBase = QStringLiteral("https://zarnet.example");
const QString kCreatePath = QStringLiteral("/new_page_prog.php?s=");
const QString kRenamePath = QStringLiteral("/rename_page.php?s=");
const QString kCredential = QStringLiteral("0A1B2C3D");

Settings siteSettings()
{
    Settings s = settingsAt(0, kBase);
    s.profile.Credential = kCredential;
    return s;
}

// The request text an address carries, or a null string when it is not the expected request.
QString sentText(const QString &address, const QString &path)
{
    return decodeRequestParameter(requestParameter(address, kBase + path));
}

// A request text after its signing key, or all of it, marked, when it carries another.
QString withoutKey(const QString &text, const QString &key)
{
    return text.startsWith(key) ? text.mid(key.size()) : u"with another key: "_s + text;
}

QString createText(const QString &purse)
{
    return kCreateKey + purse + u':' + kCredential;
}

QString renameText(const QString &name)
{
    return kRenameKey + name + u':' + kCredential;
}

// The window as the main window shows it, with the shell and the message boxes recorded.
struct OpenWindow {
    RecordingShell shell;
    ScriptedDialogs dialogs;
    Settings settings = siteSettings();
    NewPageWindow window{settings, nullptr};
    // Null when missing, not fatal: typedCharacters checks that all six are there.
    QLineEdit *purse = window.findChild<QLineEdit *>(QStringLiteral("Text1"));
    QLineEdit *name = window.findChild<QLineEdit *>(QStringLiteral("Text_PageName"));
    QPlainTextEdit *url = window.findChild<QPlainTextEdit *>(QStringLiteral("Text_Url"));
    QPushButton *create = window.findChild<QPushButton *>(QStringLiteral("Command1"));
    QPushButton *rename = window.findChild<QPushButton *>(QStringLiteral("Command_Change"));
    QPushButton *close = window.findChild<QPushButton *>(QStringLiteral("Command2"));

    OpenWindow()
    {
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            qFatal("window not shown");
    }
    bool complete() const { return purse && name && url && create && rename && close; }

    // What the last key or click came to: the request opened (and shown), the error asked, the window
    // closed, or nothing.
    QString outcome() const
    {
        QStringList seen;
        for (const QString &address : shell.opened) {
            if (address.startsWith(kBase + kCreatePath))
                seen << u"create "_s + withoutKey(sentText(address, kCreatePath), kCreateKey);
            else
                seen << u"rename "_s + withoutKey(sentText(address, kRenamePath), kRenameKey);
            if (url->toPlainText() != address)
                seen << u"not shown"_s;
        }
        for (const QString &error : dialogs.errors())
            seen << u"error "_s + error;
        if (!window.isVisible())
            seen << u"closed"_s;
        return seen.isEmpty() ? u"nothing"_s : seen.join(u", "_s);
    }
};

} // namespace

class TestPagesWindow : public QObject {
    Q_OBJECT
private slots:
    // Every text of the window as it opens.
    void texts()
    {
        OpenWindow w;
        QCOMPARE(
            windowTexts(w.window),
            (QStringList{
                u"NewPage: Управление страничкой"_s,
                u"Command1: Создать"_s,
                u"Command2: Закрыть"_s,
                u"Command_Change: Изменить"_s,
                u"Label1: Номер Z-кошелька участника:"_s,
                u"Label2: Здесь Вы можете создать страничку для нового участника и изменить имя своей странички:"_s,
                u"Label3: Создание странички."_s,
                u"Label4: Изменение имени Вашей странички."_s,
                u"Label5: Новое имя:"_s,
                u"Label6: Если после нажатия на кнопки \"Создать\" или \"Изменить\" не запускается браузер, то "
                u"скопируйте эту ссылку и вставьте её в адресную строку Вашего браузера."_s,
            }));
    }

    void typedCharacters_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("backspaces");
        QTest::addColumn<QString>("shown");
        QTest::newRow("purse digits and both Z") << "Text1"
                                                 << "12zZ" << 0 << "Z12zZ";
        QTest::newRow("purse blank") << "Text1"
                                     << " " << 0 << "Z";
        QTest::newRow("purse Cyrillic") << "Text1"
                                        << "ж" << 0 << "Z";
        QTest::newRow("purse point") << "Text1"
                                     << "." << 0 << "Z";
        QTest::newRow("purse minus") << "Text1"
                                     << "-" << 0 << "Z";
        QTest::newRow("purse other Latin letters") << "Text1"
                                                   << "aY" << 0 << "Z";
        QTest::newRow("purse mixed") << "Text1"
                                     << "1 2.3-4ж5" << 0 << "Z12345";
        QTest::newRow("purse backspace") << "Text1"
                                         << "123" << 2 << "Z1";
        QTest::newRow("purse backspace over its Z") << "Text1"
                                                    << "" << 1 << "";
        QTest::newRow("name letters and digits") << "Text_PageName"
                                                 << "Ab9z" << 0 << "Ab9z";
        QTest::newRow("name blank") << "Text_PageName"
                                    << " " << 0 << "";
        QTest::newRow("name Cyrillic") << "Text_PageName"
                                       << "жЖ" << 0 << "";
        QTest::newRow("name point") << "Text_PageName"
                                    << "." << 0 << "";
        QTest::newRow("name minus") << "Text_PageName"
                                    << "-" << 0 << "";
        QTest::newRow("name underscore") << "Text_PageName"
                                         << "_" << 0 << "";
        QTest::newRow("name mixed") << "Text_PageName"
                                    << "a b.c-dжe_f" << 0 << "abcdef";
        QTest::newRow("name backspace") << "Text_PageName"
                                        << "abc" << 1 << "ab";
    }
    void typedCharacters()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(int, backspaces);
        QFETCH(QString, shown);
        OpenWindow w;
        QVERIFY(w.complete());
        QLineEdit *edit = box == u"Text1" ? w.purse : w.name;
        edit->setFocus();
        edit->end(false);
        typeText(edit, typed);
        for (int i = 0; i < backspaces; ++i)
            QTest::keyClick(edit, Qt::Key_Backspace);
        QCOMPARE(edit->text(), shown);
    }

    void purseBoxHoldsFifteenCharacters()
    {
        OpenWindow w;
        w.purse->end(false);
        typeText(w.purse, QStringLiteral("12345678901234567890"));
        QCOMPARE(w.purse->text(), QStringLiteral("Z12345678901234"));
    }

    void requestsOpenAndShowTheirAddress()
    {
        OpenWindow w;
        w.purse->end(false);
        typeText(w.purse, QStringLiteral("000000000000"));
        QTest::mouseClick(w.create, Qt::LeftButton);
        QCOMPARE(w.shell.opened.size(), 1);
        QCOMPARE(sentText(w.shell.opened.at(0), kCreatePath), createText(QStringLiteral("Z000000000000")));
        QCOMPARE(w.url->toPlainText(), w.shell.opened.at(0));

        typeText(w.name, QStringLiteral("Page7"));
        QTest::mouseClick(w.rename, Qt::LeftButton);
        QCOMPARE(w.shell.opened.size(), 2);
        QCOMPARE(sentText(w.shell.opened.at(1), kRenamePath), renameText(QStringLiteral("Page7")));
        QCOMPARE(w.url->toPlainText(), w.shell.opened.at(1));
        QVERIFY(w.dialogs.calls.isEmpty());
    }

    // After a successful request, a refused one shows its box and leaves every box as it was.
    void refusalKeepsTheShownAddress_data()
    {
        QTest::addColumn<QString>("purseTyped");
        QTest::addColumn<QString>("nameTyped");
        QTest::addColumn<bool>("pressCreate");
        QTest::addColumn<QString>("error");
        QTest::newRow("purse too short") << "00000000000"
                                         << "" << true << "Неверный номер кошелька";
        QTest::newRow("purse too long") << "0000000000000"
                                        << "" << true << "Неверный номер кошелька";
        QTest::newRow("name empty") << "000000000000"
                                    << "" << false << "Не введено новое имя";
        QTest::newRow("name digit first") << "000000000000"
                                          << "0page" << false << "Имя должно начинаться с буквы";
    }
    void refusalKeepsTheShownAddress()
    {
        QFETCH(QString, purseTyped);
        QFETCH(QString, nameTyped);
        QFETCH(bool, pressCreate);
        QFETCH(QString, error);
        OpenWindow w;
        w.purse->end(false);
        typeText(w.purse, QStringLiteral("123456789012"));
        QTest::mouseClick(w.create, Qt::LeftButton);
        QCOMPARE(w.shell.opened.size(), 1);
        const QString shown = w.url->toPlainText();

        w.purse->setText(QStringLiteral("Z"));
        w.purse->end(false);
        typeText(w.purse, purseTyped);
        typeText(w.name, nameTyped);
        const QString purse = w.purse->text();
        QTest::mouseClick(pressCreate ? w.create : w.rename, Qt::LeftButton);

        QCOMPARE(w.dialogs.errors(), QStringList{error});
        QCOMPARE(w.shell.opened.size(), 1);
        QCOMPARE(w.url->toPlainText(), shown);
        QCOMPARE(w.purse->text(), purse);
        QCOMPARE(w.name->text(), nameTyped);
        QVERIFY(w.window.isVisible());
    }

    // Enter in the name box presses "Создать", the default button: the purse is what gets checked.
    void enterInNameBoxPressesCreate()
    {
        OpenWindow w;
        w.name->setFocus();
        typeText(w.name, QStringLiteral("page1"));
        QTest::keyClick(w.name, Qt::Key_Return);
        QCOMPARE(w.dialogs.errors(), QStringList{QStringLiteral("Неверный номер кошелька")});
        QVERIFY(w.shell.opened.isEmpty());

        w.purse->end(false);
        typeText(w.purse, QStringLiteral("000000000001"));
        QTest::keyClick(w.name, Qt::Key_Return);
        QCOMPARE(w.shell.opened.size(), 1);
        QCOMPARE(sentText(w.shell.opened.at(0), kCreatePath), createText(QStringLiteral("Z000000000001")));
        QCOMPARE(w.dialogs.errors().size(), 1);
        QVERIFY(w.window.isVisible());
    }

    // Enter presses the focused button, and "Создать", the default button, when the focus is in a box;
    // Space presses the focused button; Escape closes from anywhere. The purse and the name are both valid.
    void keys_data()
    {
        const QString create = u"create Z000000000001:0A1B2C3D"_s, rename = u"rename page7:0A1B2C3D"_s;
        addKeyCases({
            {u"Command_Change", u"Enter", rename},
            {u"Command_Change", u"keypad Enter", rename},
            {u"Command_Change", u"Space", rename},
            {u"Command_Change", u"Escape", u"closed"_s},
            {u"Command1", u"Enter", create},
            {u"Command1", u"Space", create},
            {u"Command1", u"Escape", u"closed"_s},
            {u"Command2", u"Enter", u"closed"_s},
            {u"Command2", u"Space", u"closed"_s},
            {u"Command2", u"Escape", u"closed"_s},
            {u"Text1", u"Enter", create},
            {u"Text1", u"keypad Enter", create},
            {u"Text1", u"Space", u"nothing"_s},
            {u"Text1", u"Escape", u"closed"_s},
            {u"Text_PageName", u"Enter", create},
            {u"Text_PageName", u"Space", u"nothing"_s},
            {u"Text_PageName", u"Escape", u"closed"_s},
            {u"Text_Url", u"Enter", create},
            {u"Text_Url", u"Space", u"nothing"_s},
            {u"Text_Url", u"Escape", u"closed"_s},
        });
    }
    void keys()
    {
        QFETCH(QString, focus);
        QFETCH(QString, key);
        QFETCH(QString, outcome);
        OpenWindow w;
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        w.purse->end(false);
        typeText(w.purse, u"000000000001"_s);
        typeText(w.name, u"page7"_s);
        QWidget *target = part<QWidget>(w.window, focus);
        target->setFocus();
        QCOMPARE(QApplication::focusWidget(), target);
        pressKey(key);
        QCOMPARE(w.outcome(), outcome);
        QCOMPARE(w.purse->text(), u"Z000000000001"_s);
        QCOMPARE(w.name->text(), u"page7"_s);
    }

    // "Изменить" is the default only while it has the focus: back in a box, Enter is "Создать" again.
    void defaultComesBackAfterIzmenit()
    {
        OpenWindow w;
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        w.name->setFocus();
        typeText(w.name, u"page7"_s);
        pressKey(u"Tab"_s);
        QCOMPARE(QApplication::focusWidget(), w.rename);
        QVERIFY(w.rename->isDefault() && !w.create->isDefault());
        pressKey(u"Enter"_s);
        pressKey(u"Shift+Tab"_s);
        QCOMPARE(QApplication::focusWidget(), w.name);
        QVERIFY(w.create->isDefault() && !w.rename->isDefault());
        pressKey(u"Enter"_s);
        QCOMPARE(w.outcome(), u"rename page7:0A1B2C3D, error Неверный номер кошелька"_s);
    }

    // The two columns in turn, then the address and the close button.
    void tabOrder()
    {
        OpenWindow w;
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        QCOMPARE(QApplication::focusWidget(), w.purse);
        const QStringList order{u"Command1"_s, u"Text_PageName"_s, u"Command_Change"_s,
                                u"Text_Url"_s, u"Command2"_s,      u"Text1"_s};
        QCOMPARE(tabVisits(6), order);
        QStringList back = order;
        std::reverse(back.begin(), back.end());
        QCOMPARE(tabVisits(6, u"Shift+Tab"_s), back.mid(1) << u"Text1"_s);
    }

    // Text committed by an input method passes the same test as typed keys; the buttons see what stays.
    void inputMethodCommits_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QStringList>("commits");
        QTest::addColumn<QString>("held");
        QTest::addColumn<QString>("outcome"); // of the box's button
        QTest::newRow("purse, a Cyrillic letter")
            << u"Text1"_s << QStringList{u"Ж"_s} << u"Z"_s << u"error Неверный номер кошелька"_s;
        QTest::newRow("purse, digits with letters between") << u"Text1"_s << QStringList{u"00000ж0000"_s, u"0 01"_s}
                                                            << u"Z000000000001"_s << u"create Z000000000001:0A1B2C3D"_s;
        QTest::newRow("purse, both Z") << u"Text1"_s << QStringList{u"zZ"_s} << u"ZzZ"_s
                                       << u"error Неверный номер кошелька"_s;
        QTest::newRow("purse, a tab and a line break")
            << u"Text1"_s << QStringList{u"1\t2\n3"_s} << u"Z123"_s << u"error Неверный номер кошелька"_s;
        QTest::newRow("name, a Latin and a Cyrillic letter")
            << u"Text_PageName"_s << QStringList{u"aЖ"_s} << u"a"_s << u"rename a:0A1B2C3D"_s;
        QTest::newRow("name, an accented letter from a dead key")
            << u"Text_PageName"_s << QStringList{u"p"_s, u"é"_s, u"ge"_s} << u"pge"_s << u"rename pge:0A1B2C3D"_s;
        QTest::newRow("name, a blank and signs")
            << u"Text_PageName"_s << QStringList{u"a b-c.d_e"_s} << u"abcde"_s << u"rename abcde:0A1B2C3D"_s;
        QTest::newRow("name, only refused characters")
            << u"Text_PageName"_s << QStringList{u"Жук"_s} << QString() << u"error Не введено новое имя"_s;
    }
    void inputMethodCommits()
    {
        QFETCH(QString, box);
        QFETCH(QStringList, commits);
        QFETCH(QString, held);
        QFETCH(QString, outcome);
        OpenWindow w;
        QLineEdit *edit = box == u"Text1" ? w.purse : w.name;
        edit->setFocus();
        edit->end(false);
        for (const QString &commit : commits)
            commitText(edit, commit);
        QCOMPARE(edit->text(), held);
        QTest::mouseClick(box == u"Text1" ? w.create : w.rename, Qt::LeftButton);
        QCOMPARE(w.outcome(), outcome);
    }

    // A commit that replaces what is still being composed keeps only what the box takes.
    void inputMethodCompositionEnds()
    {
        OpenWindow w;
        w.name->setFocus();
        typeText(w.name, u"ab"_s);
        QInputMethodEvent composing(u"ж"_s, {});
        QApplication::sendEvent(w.name, &composing);
        QInputMethodEvent committed;
        committed.setCommitString(u"жc"_s);
        QApplication::sendEvent(w.name, &committed);
        QCOMPARE(w.name->text(), u"abc"_s);
        QCOMPARE(w.name->cursorPosition(), 3);
    }

    void accessibleNames()
    {
        OpenWindow w;
        QCOMPARE(accessibleName(&w.window), u"Управление страничкой"_s);
        QCOMPARE(accessibleName(w.purse), u"Номер Z-кошелька участника:"_s);
        QCOMPARE(accessibleName(w.name), u"Новое имя:"_s);
        QCOMPARE(accessibleName(w.url), u"Если после нажатия на кнопки \"Создать\" или \"Изменить\" не запускается "
                                        u"браузер, то скопируйте эту ссылку и вставьте её в адресную строку Вашего "
                                        u"браузера."_s);
        QCOMPARE(accessibleName(w.create), u"Создать"_s);
        QCOMPARE(accessibleName(w.rename), u"Изменить"_s);
        QCOMPARE(accessibleName(w.close), u"Закрыть"_s);
    }

    // Pasted text passes the key filters and is checked at the buttons; in the address it is only hex digits.
    void pastedTextIsCheckedAtTheButtons_data()
    {
        QTest::addColumn<bool>("purseBox");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("error"); // empty: sent
        QTest::addColumn<QString>("sent");  // what the box holds and the request carries; null: as pasted
        QTest::newRow("purse with a blank") << true << "Z 12345678901" << QString() << QString();
        QTest::newRow("purse with letters") << true << "Z1234567890ab"
                                            << "Неверный номер кошелька" << QString();
        QTest::newRow("name, Cyrillic") << false << "Жук" << QString() << QString();
        QTest::newRow("name, minus first") << false << "-page"
                                           << "Имя должно начинаться с буквы" << QString();
        QTest::newRow("name with address characters") << false << "a&s=1#/? x" << QString() << QString();
        // Hostile pastes: the box takes them, the buttons decide, the address stays hex digits.
        const QString tenThousand = QString(10000, u'ж');
        QTest::newRow("name, 10000 characters") << false << tenThousand << QString() << QString();
        QTest::newRow("purse, 10000 characters")
            << true << QString(10000, u'7') << "Неверный номер кошелька" << QString(15, u'7');
        QTest::newRow("name, markup") << false << "<b>Имя</b><script>x</script>"
                                      << "Имя должно начинаться с буквы" << QString();
        QTest::newRow("name, markup inside") << false << "a<img src=x onerror=alert(1)>" << QString() << QString();
        QTest::newRow("name, right-to-left mark first")
            << false << QStringLiteral("\u202Eabc") << "Имя должно начинаться с буквы" << QString();
        // Characters Windows-1251 lacks travel as "?", as the code page carries them.
        QTest::newRow("name, right-to-left mark inside")
            << false << QStringLiteral("abc\u202Edef") << QString() << QStringLiteral("abc?def");
        QTest::newRow("purse, Cyrillic") << true << "Zйцукенгшщзхъ"
                                         << "Неверный номер кошелька" << QString();
    }
    void pastedTextIsCheckedAtTheButtons()
    {
        QFETCH(bool, purseBox);
        QFETCH(QString, pasted);
        QFETCH(QString, error);
        QFETCH(QString, sent);
        OpenWindow w;
        QLineEdit *box = purseBox ? w.purse : w.name;
        box->setFocus();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        paste(box, pasted);
        const QString held = purseBox ? pasted.left(15) : pasted; // the purse box holds 15 characters
        QCOMPARE(box->text(), held);
        QTest::mouseClick(purseBox ? w.create : w.rename, Qt::LeftButton);
        if (!error.isEmpty()) {
            QCOMPARE(w.dialogs.errors(), QStringList{error});
            QVERIFY(w.shell.opened.isEmpty());
            QVERIFY(w.url->toPlainText().isEmpty());
            return;
        }
        QVERIFY(w.dialogs.calls.isEmpty());
        QCOMPARE(w.shell.opened.size(), 1);
        const QString expected = sent.isNull() ? held : sent;
        QCOMPARE(sentText(w.shell.opened.at(0), purseBox ? kCreatePath : kRenamePath),
                 purseBox ? createText(expected) : renameText(expected));
        QCOMPARE(w.url->toPlainText(), w.shell.opened.at(0));
    }

    void addressBoxSelectsAllOnEveryClick()
    {
        OpenWindow w;
        QTest::mouseClick(w.url->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
        QVERIFY(w.url->textCursor().selectedText().isEmpty());
        QVERIFY(w.url->toPlainText().isEmpty());

        w.purse->end(false);
        typeText(w.purse, QStringLiteral("000000000000"));
        QTest::mouseClick(w.create, Qt::LeftButton);
        const QString address = w.url->toPlainText();
        QVERIFY(!address.isEmpty());
        for (const QPoint at : {QPoint(20, 10), QPoint(300, 20)}) {
            QTest::mouseClick(w.url->viewport(), Qt::LeftButton, {}, at);
            QCOMPARE(w.url->textCursor().selectedText(), address);
        }
        QTest::keyClick(w.url, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), address);
        typeText(w.url, QStringLiteral("x"));
        QTest::keyClick(w.url, Qt::Key_Delete);
        QCOMPARE(w.url->toPlainText(), address);
    }

    // A configured key of the wrong form stops the request: a box that names the setting, nothing opened.
    void badConfiguredKeyIsReported()
    {
        OpenWindow w;
        w.settings.createPrefix = QStringLiteral("short:");
        w.purse->end(false);
        typeText(w.purse, QStringLiteral("000000000000"));
        QTest::mouseClick(w.create, Qt::LeftButton);
        QCOMPARE(w.dialogs.errors().size(), 1);
        QVERIFY(w.dialogs.errors().at(0).startsWith(QStringLiteral("Неверная настройка create_prefix в vesko.ini")));
        QVERIFY(w.shell.opened.isEmpty());
        QVERIFY(w.url->toPlainText().isEmpty());
    }

    void closing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Escape in the purse box") << "escape purse";
        QTest::newRow("Escape in the address box") << "escape url";
        QTest::newRow("Закрыть") << "button";
    }
    void closing()
    {
        QFETCH(QString, how);
        OpenWindow w;
        if (how == u"escape purse")
            QTest::keyClick(w.purse, Qt::Key_Escape);
        else if (how == u"escape url")
            QTest::keyClick(w.url, Qt::Key_Escape);
        else
            QTest::mouseClick(w.close, Qt::LeftButton);
        QVERIFY(!w.window.isVisible());
        QVERIFY(w.shell.opened.isEmpty());
        QVERIFY(w.dialogs.calls.isEmpty());
    }

    // Opened twice as the main window opens it: the second opening knows nothing of the first.
    void reopeningStartsAfresh()
    {
        RecordingShell shell;
        ScriptedDialogs dialogs;
        const Settings settings = siteSettings();
        QStringList seen;
        bool escapeClosed = true;
        for (int opening = 0; opening < 2; ++opening) {
            NewPageWindow window(settings, nullptr);
            QTimer::singleShot(0, &window, [&] {
                auto *purse = part<QLineEdit>(window, u"Text1");
                auto *name = part<QLineEdit>(window, u"Text_PageName");
                auto *url = part<QPlainTextEdit>(window, u"Text_Url");
                seen << purse->text() << name->text() << url->toPlainText();
                purse->end(false);
                typeText(purse, QStringLiteral("000000000000"));
                typeText(name, QStringLiteral("page"));
                QTest::mouseClick(part<QPushButton>(window, u"Command1"), Qt::LeftButton);
                QTest::keyClick(purse, Qt::Key_Escape);
                if (window.isVisible()) { // never leave the test waiting in exec()
                    escapeClosed = false;
                    window.reject();
                }
            });
            window.exec();
        }
        QCOMPARE(seen, (QStringList{QStringLiteral("Z"), {}, {}, QStringLiteral("Z"), {}, {}}));
        QCOMPARE(shell.opened.size(), 2);
        QVERIFY(escapeClosed);
    }

    // The default button "Создать" and the address box, which the style shows no focus of, carry the ring.
    void focusShows_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("before");
        QTest::newRow("the default button") << u"Command1"_s << u"Text1"_s;
        QTest::newRow("the address box") << u"Text_Url"_s << u"Command_Change"_s;
    }
    void focusShows()
    {
        QFETCH(QString, control);
        QFETCH(QString, before);
        OpenWindow w;
        w.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        checkFocusShowsAfterTab(w.window, before, control);
    }
};

VESKO_WIDGET_TEST_MAIN(TestPagesWindow)
#include "test_pages_window.moc"
