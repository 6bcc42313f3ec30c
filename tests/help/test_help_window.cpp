#include "controls.h"
#include "focus_shots.h"
#include "help/help_window.h"
#include "keys.h"
#include "profiles.h"
#include "recorders.h"
#include "shared/profile.h"
#include "widget_test_main.h"
#include "widgets/clickable_label.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

struct OpenWindow {
    RecordingShell shell;
    ScriptedDialogs dialogs;
    HelpWindow window;
    // Null when missing, not fatal: mailLink checks that all three are there.
    QLineEdit *address = window.findChild<QLineEdit *>(QStringLiteral("Text1"));
    ClickableLabel *write = window.findChild<ClickableLabel *>(QStringLiteral("Label4"));
    QPushButton *close = window.findChild<QPushButton *>(QStringLiteral("Command1"));

    explicit OpenWindow(const QString &email) : window(profileWith(email), nullptr)
    {
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            qFatal("window not shown");
    }
    static Profile profileWith(const QString &email)
    {
        Profile p = profileAt(0);
        p.Curator_EMail = email;
        return p;
    }
};

} // namespace

class TestHelpWindow : public QObject {
    Q_OBJECT
private slots:
    // Every text of the window as it opens.
    void texts()
    {
        OpenWindow w(u"curator@example.org"_s);
        QCOMPARE(windowTexts(w.window), (QStringList{
                                            u"Help: Помощь"_s,
                                            u"Command1: Закрыть"_s,
                                            u"Label1: За помощью Вы можете обратиться к своему куратору; его e-mail:"_s,
                                            u"Label4: Написать"_s,
                                        }));
    }

    void mailLink_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("link");
        QTest::newRow("address") << "curator@example.org"
                                 << "mailto: curator@example.org?Subject=По поводу Zarnet (Vesko версия)";
        QTest::newRow("empty address") << ""
                                       << "mailto: ?Subject=По поводу Zarnet (Vesko версия)";
        QTest::newRow("Cyrillic address") << "куратор@пример.рф"
                                          << "mailto: куратор@пример.рф?Subject=По поводу Zarnet (Vesko версия)";
    }
    void mailLink()
    {
        QFETCH(QString, email);
        QFETCH(QString, link);
        OpenWindow w(email);
        QVERIFY(w.address && w.write && w.close);
        QCOMPARE(w.address->text(), email);
        QTest::mouseClick(w.write, Qt::LeftButton);
        QTest::mouseClick(w.write, Qt::LeftButton);
        // Unchanged, each time: not percent-encoded, the blank after "mailto:" kept.
        QCOMPARE(w.shell.opened, (QStringList{link, link}));
        QVERIFY(w.window.isVisible());
        QVERIFY(w.dialogs.calls.isEmpty());
    }

    void addressBoxIsReadOnlyAndSelectsAll()
    {
        const QString email = QStringLiteral("curator@example.org");
        OpenWindow w(email);
        w.address->setFocus();
        QTest::keyClicks(w.address, QStringLiteral("xy"));
        QTest::keyClick(w.address, Qt::Key_Backspace);
        QCOMPARE(w.address->text(), email);
        for (const QPoint at : {QPoint(10, 9), QPoint(120, 9)}) {
            QTest::mouseClick(w.address, Qt::LeftButton, {}, at);
            QCOMPARE(w.address->selectedText(), email);
        }
        QTest::keyClick(w.address, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), email);
    }

    // The one button is both default and cancel: Enter and Escape close wherever the focus is, except that
    // Enter and Space on "Написать" act as a click on it.
    void keys_data()
    {
        const QString mail = u"mail: mailto: curator@example.org?Subject=По поводу Zarnet (Vesko версия)"_s;
        addKeyCases({
            {u"Text1", u"Enter", u"closed"_s},
            {u"Text1", u"keypad Enter", u"closed"_s},
            {u"Text1", u"Escape", u"closed"_s},
            {u"Text1", u"Space", u"nothing"_s},
            {u"Label4", u"Enter", mail},
            {u"Label4", u"keypad Enter", mail},
            {u"Label4", u"Space", mail},
            {u"Label4", u"Escape", u"closed"_s},
            {u"Command1", u"Enter", u"closed"_s},
            {u"Command1", u"keypad Enter", u"closed"_s},
            {u"Command1", u"Space", u"closed"_s},
            {u"Command1", u"Escape", u"closed"_s},
        });
    }
    void keys()
    {
        QFETCH(QString, focus);
        QFETCH(QString, key);
        QFETCH(QString, outcome);
        OpenWindow w(QStringLiteral("curator@example.org"));
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        QWidget *target = part<QWidget>(w.window, focus);
        target->setFocus();
        QCOMPARE(QApplication::focusWidget(), target);
        pressKey(key);
        QString seen = w.window.isVisible() ? u"nothing"_s : u"closed"_s;
        if (!w.shell.opened.isEmpty())
            seen = u"mail: "_s + w.shell.opened.join(u'|') + (w.window.isVisible() ? QString() : u", closed"_s);
        QCOMPARE(seen, outcome);
        QCOMPARE(w.address->text(), u"curator@example.org"_s);
    }

    // Without the mouse: the address box, the link, the button, round again.
    void tabOrder()
    {
        OpenWindow w(QStringLiteral("curator@example.org"));
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        QCOMPARE(QApplication::focusWidget(), w.address);
        QCOMPARE(tabVisits(3), (QStringList{u"Label4"_s, u"Command1"_s, u"Text1"_s}));
        QCOMPARE(tabVisits(3, u"Shift+Tab"_s), (QStringList{u"Command1"_s, u"Label4"_s, u"Text1"_s}));
        // The Tab key selects the whole address, ready to copy, as a click does.
        QCOMPARE(w.address->selectedText(), u"curator@example.org"_s);
    }

    void accessibleNames()
    {
        OpenWindow w(QStringLiteral("curator@example.org"));
        QCOMPARE(accessibleName(&w.window), u"Помощь"_s);
        QCOMPARE(accessibleRole(&w.window), QAccessible::Dialog);
        QCOMPARE(accessibleName(w.address), u"За помощью Вы можете обратиться к своему куратору; его e-mail:"_s);
        QCOMPARE(accessibleName(w.write), u"Написать"_s);
        QCOMPARE(accessibleRole(w.write), QAccessible::Link);
        QCOMPARE(accessibleName(w.close), u"Закрыть"_s);

        // A screen reader's "press" on the link is a click.
        QAccessibleInterface *link = QAccessible::queryAccessibleInterface(w.write);
        QVERIFY(link && link->actionInterface());
        link->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(w.shell.opened, QStringList{u"mailto: curator@example.org?Subject=По поводу Zarnet (Vesko версия)"_s});
    }

    void closeButtonCloses()
    {
        OpenWindow w(QStringLiteral("curator@example.org"));
        QTest::mouseClick(w.close, Qt::LeftButton);
        QVERIFY(!w.window.isVisible());
        QVERIFY(w.shell.opened.isEmpty());
    }

    // Each stop of the Tab order looks different with the focus, the default button "Закрыть" too, which
    // looks like a focused button without it.
    void focusShows_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("before");
        QTest::newRow("the address box") << u"Text1"_s << u"Command1"_s;
        QTest::newRow("the link Написать") << u"Label4"_s << u"Text1"_s;
        QTest::newRow("the default button") << u"Command1"_s << u"Label4"_s;
    }
    void focusShows()
    {
        QFETCH(QString, control);
        QFETCH(QString, before);
        OpenWindow w(QStringLiteral("curator@example.org"));
        w.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        checkFocusShowsAfterTab(w.window, before, control);
    }
};

VESKO_WIDGET_TEST_MAIN(TestHelpWindow)
#include "test_help_window.moc"
