#include "controls.h"
#include "keys.h"
#include "ledger_entries.h"
#include "network/ledger.h"
#include "network/ledger_text.h"
#include "network/web_view_window.h"
#include "recorders.h"
#include "watchdog.h"
#include "widget_test_main.h"
#include "widgets/clickable_label.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// A ledger of "wmid|level" entries, with the row of wmid handed to the view as "Моя сеть" hands it.
Ledger ledgerOf(const QStringList &wmidAndLevel, const QString &wmid)
{
    Ledger ledger;
    for (const QString &e : wmidAndLevel) {
        const qsizetype bar = e.lastIndexOf(u'|');
        ledger.add(e.left(bar), qint16(e.mid(bar + 1).toInt()));
    }
    ledger.setNet_Row({wmid, LedgerText::row(wmid, ledger.highestLevel(wmid))});
    return ledger;
}

// The ledger behind most views: 7 at levels 1 and 3, and 8 beside it; the row of 7.
Ledger ledgerFor(const QString &wmid)
{
    return ledgerOf({u"7|1"_s, u"8|1"_s, u"7|3"_s}, wmid);
}

} // namespace

class TestWebView : public QObject {
    Q_OBJECT
private slots:
    // The WMID of the row, his highest level over the whole ledger and what he paid up to it.
    void showsTheParticipantOfTheRow_data()
    {
        QTest::addColumn<QStringList>("ledger");
        QTest::addColumn<QString>("wmid");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("funds");
        QTest::newRow("levels 1 and 2") << QStringList{u"123456789012|1"_s, u"5|4"_s, u"123456789012|2"_s}
                                        << u"123456789012"_s << u"Участник - WMID 123456789012"_s << u"2"_s
                                        << u"0.03 WMZ"_s;
        QTest::newRow("level 4") << QStringList{u"7|4"_s} << u"7"_s << u"Участник - WMID 7"_s << u"4"_s
                                 << u"15.28 WMZ"_s;
        QTest::newRow("markup stays text") << QStringList{u"<b>1</b>|1"_s} << u"<b>1</b>"_s
                                           << u"Участник - WMID <b>1</b>"_s << u"1"_s << u"0.01 WMZ"_s;
        // A hand-made web.dat: the row's text would read as the participant "12" at level 4.
        QTest::newRow("blank inside the WMID") << QStringList{u"12 34|1"_s, u"12|4"_s, u"12 34|2"_s} << u"12 34"_s
                                               << u"Участник - WMID 12 34"_s << u"2"_s << u"0.03 WMZ"_s;
        QTest::newRow("hand-made level 12")
            << QStringList{u"9|1"_s, u"9|12"_s} << u"9"_s << u"Участник - WMID 9"_s << u"12"_s << u"0 WMZ"_s;
    }
    void showsTheParticipantOfTheRow()
    {
        QFETCH(QStringList, ledger);
        QFETCH(QString, wmid);
        QFETCH(QString, caption);
        QFETCH(QString, level);
        QFETCH(QString, funds);
        Ledger l = ledgerOf(ledger, wmid);
        WebViewWindow view(l, nullptr);
        view.show();
        QCOMPARE(view.objectName(), u"Web_view"_s);
        QCOMPARE(view.windowTitle(), caption);
        QCOMPARE(part<QLineEdit>(view, u"Text1")->text(), wmid);
        QVERIFY(part<QLineEdit>(view, u"Text1")->isReadOnly());
        QCOMPARE(part<QLabel>(view, u"Label2")->text(), level);
        QCOMPARE(part<QLabel>(view, u"Label4")->text(), funds);
        for (QLabel *label : view.findChildren<QLabel *>())
            QCOMPARE(label->textFormat(), Qt::PlainText);
        QCOMPARE(view.size(), QSize(257, 137));
    }

    // Every text of the view, as the participant reads it, for the row of 7.
    void texts()
    {
        Ledger ledger = ledgerFor(u"7"_s);
        WebViewWindow view(ledger, nullptr);
        QCOMPARE(windowTexts(view), (QStringList{
                                        u"Web_view: Участник - WMID 7"_s,
                                        u"Command1: Закрыть"_s,
                                        u"Command2: Удалить участника"_s,
                                        u"Label1: Уровень участника:"_s,
                                        u"Label2: 3"_s,
                                        u"Label3: Получено средств:"_s,
                                        u"Label4: 0.28 WMZ"_s,
                                        u"Label5: Отправить сообщение участнику"_s,
                                        u"Label6: WMID:"_s,
                                    }));
    }

    void opensWithFocusOnDelete()
    {
        Ledger ledger = ledgerFor(u"7"_s);
        WebViewWindow view(ledger, nullptr);
        view.show();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        QCOMPARE(QApplication::focusWidget(), part<QPushButton>(view, u"Command2"));
        // No default button of its own: a button is the default only while it has the focus.
        for (QPushButton *b : view.findChildren<QPushButton *>()) {
            QVERIFY(b->autoDefault());
            QCOMPARE(b->isDefault(), b->hasFocus());
        }
    }

    // Enter and Space press the focused button or the link; Enter does nothing elsewhere (the view has no
    // default button); Escape asks the delete question from anywhere. The question is answered No.
    void keys_data()
    {
        const QString asked = u"asked Удаление участника"_s,
                      message = u"opened wmk:msgto?to=7&subject=Тема&msg=Текст сообщения&BringToFront=y"_s;
        addKeyCases({
            {u"Command2", u"Enter", asked},
            {u"Command2", u"keypad Enter", asked},
            {u"Command2", u"Space", asked},
            {u"Command2", u"Escape", asked},
            {u"Command1", u"Enter", u"closed"_s},
            {u"Command1", u"Space", u"closed"_s},
            {u"Command1", u"Escape", asked},
            {u"Text1", u"Enter", u"nothing"_s},
            {u"Text1", u"keypad Enter", u"nothing"_s},
            {u"Text1", u"Space", u"nothing"_s},
            {u"Text1", u"Escape", asked},
            {u"Label5", u"Enter", message},
            {u"Label5", u"keypad Enter", message},
            {u"Label5", u"Space", message},
            {u"Label5", u"Escape", asked},
        });
    }
    void keys()
    {
        QFETCH(QString, focus);
        QFETCH(QString, key);
        QFETCH(QString, outcome);
        ScriptedDialogs dialogs;
        RecordingShell shell;
        Ledger ledger = ledgerFor(u"7"_s);
        WebViewWindow view(ledger, nullptr);
        view.show();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        QWidget *target = part<QWidget>(view, focus);
        target->setFocus(); // from "Удалить участника", where the view opened
        QCOMPARE(QApplication::focusWidget(), target);
        pressKey(key);
        QStringList seen;
        for (const ScriptedDialogs::Call &c : dialogs.calls)
            seen << u"asked "_s + c.title;
        for (const QString &link : shell.opened)
            seen << u"opened "_s + link;
        if (!view.isVisible())
            seen << u"closed"_s;
        QCOMPARE(seen.isEmpty() ? u"nothing"_s : seen.join(u", "_s), outcome);
        QCOMPARE(entries(ledger), (QStringList{u"7|1"_s, u"8|1"_s, u"7|3"_s}));
    }

    void tabOrder()
    {
        Ledger ledger = ledgerFor(u"7"_s);
        WebViewWindow view(ledger, nullptr);
        view.show();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        QCOMPARE(tabVisits(4), (QStringList{u"Command1"_s, u"Text1"_s, u"Label5"_s, u"Command2"_s}));
        QCOMPARE(tabVisits(4, u"Shift+Tab"_s), (QStringList{u"Label5"_s, u"Text1"_s, u"Command1"_s, u"Command2"_s}));
    }

    void accessibleNames()
    {
        Ledger ledger = ledgerOf({u"123456789|1"_s}, u"123456789"_s);
        WebViewWindow view(ledger, nullptr);
        view.show();
        QCOMPARE(accessibleName(&view), u"Участник - WMID 123456789"_s);
        QCOMPARE(accessibleName(part<QLineEdit>(view, u"Text1")), u"WMID:"_s);
        auto *link = part<ClickableLabel>(view, u"Label5");
        QCOMPARE(accessibleName(link), u"Отправить сообщение участнику"_s);
        QCOMPARE(accessibleRole(link), QAccessible::Link);
        QCOMPARE(accessibleName(part<QPushButton>(view, u"Command2")), u"Удалить участника"_s);
        QCOMPARE(accessibleName(part<QPushButton>(view, u"Command1")), u"Закрыть"_s);
    }

    void deleteAsks_data()
    {
        QTest::addColumn<bool>("escape"); // else the button "Удалить участника"
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("Escape, Yes") << true << true << QStringList{u"8|1"_s};
        QTest::newRow("Escape, No") << true << false << QStringList{u"7|1"_s, u"8|1"_s, u"7|3"_s};
        QTest::newRow("button, Yes") << false << true << QStringList{u"8|1"_s};
        QTest::newRow("button, No") << false << false << QStringList{u"7|1"_s, u"8|1"_s, u"7|3"_s};
    }
    void deleteAsks()
    {
        QFETCH(bool, escape);
        QFETCH(bool, answer);
        QFETCH(QStringList, left);
        ScriptedDialogs dialogs;
        dialogs.setNextAnswers({answer});
        Ledger ledger = ledgerFor(u"7"_s);
        WebViewWindow view(ledger, nullptr);
        view.show();
        if (escape)
            QTest::keyClick(part<QLineEdit>(view, u"Text1"), Qt::Key_Escape);
        else
            QTest::mouseClick(part<QPushButton>(view, u"Command2"), Qt::LeftButton);
        QCOMPARE(
            dialogs.asked(),
            QStringList{u"Удаление участника|Вы действительно хотите удалить\r\nучастника 7 со всех уровней сети?"_s});
        QVERIFY(!dialogs.calls.first().yesByDefault); // "Нет" is what Enter presses
        QCOMPARE(entries(ledger), left);
        QCOMPARE(view.isVisible(), !answer);
        if (answer)
            QCOMPARE(view.result(), int(QDialog::Accepted));
    }

    // The real question box, answered with the keyboard: Escape in the view asks, and Enter or Escape there
    // answer "Нет"; only "Да" itself deletes.
    void escapeThenEnterDeletesNobody_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("left");
        const QStringList all{u"7|1"_s, u"8|1"_s, u"7|3"_s};
        QTest::newRow("Enter") << u"Enter"_s << all;
        QTest::newRow("keypad Enter") << u"keypad Enter"_s << all;
        QTest::newRow("Escape") << u"Escape"_s << all;
        QTest::newRow("Space") << u"Space"_s << all;
        QTest::newRow("click on Да") << u"Да"_s << QStringList{u"8|1"_s};
    }
    void escapeThenEnterDeletesNobody()
    {
        QFETCH(QString, answer);
        QFETCH(QStringList, left);
        Ledger ledger = ledgerFor(u"7"_s);
        WebViewWindow view(ledger, nullptr);
        view.show();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        const RealMessageBoxes boxes;
        const Watchdog limit(std::chrono::seconds(10), "the question answered with the keyboard");
        QString title, text;
        bool noIsDefault = false, answered = false;
        QTimer::singleShot(0, &view, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !QTest::qWaitForWindowActive(box))
                return;
            title = box->windowTitle();
            text = box->text();
            noIsDefault = box->defaultButton() == box->button(QMessageBox::No);
            answered = true;
            if (answer == u"Да")
                QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
            else
                pressKey(box->focusWidget() ? box->focusWidget() : box,
                         answer); // the key goes where the box's focus is
        });
        QTest::keyClick(&view, Qt::Key_Escape);
        QVERIFY(answered);
        QCOMPARE(title, u"Удаление участника"_s);
        QCOMPARE(text, u"Вы действительно хотите удалить\r\nучастника 7 со всех уровней сети?"_s);
        QVERIFY(noIsDefault);
        QCOMPARE(entries(ledger), left);
        QCOMPARE(view.isVisible(), answer != u"Да");
    }

    void closingChangesNothing_data()
    {
        QTest::addColumn<bool>("closeBox"); // else the button "Закрыть"
        QTest::newRow("Закрыть") << false;
        QTest::newRow("close box") << true;
    }
    void closingChangesNothing()
    {
        QFETCH(bool, closeBox);
        ScriptedDialogs dialogs;
        Ledger ledger = ledgerFor(u"7"_s);
        WebViewWindow view(ledger, nullptr);
        view.show();
        if (closeBox)
            view.close();
        else
            QTest::mouseClick(part<QPushButton>(view, u"Command1"), Qt::LeftButton);
        QVERIFY(!view.isVisible());
        QCOMPARE(view.result(), int(QDialog::Rejected));
        QVERIFY(dialogs.calls.isEmpty());
        QCOMPARE(entries(ledger), (QStringList{u"7|1"_s, u"8|1"_s, u"7|3"_s}));
    }

    void messageLinkGoesToTheShell()
    {
        ScriptedDialogs dialogs;
        RecordingShell shell;
        Ledger ledger = ledgerOf({u"123456789|1"_s}, u"123456789"_s);
        WebViewWindow view(ledger, nullptr);
        view.show();
        auto *link = part<ClickableLabel>(view, u"Label5");
        QCOMPARE(link->text(), u"Отправить сообщение участнику"_s);
        QTest::mouseClick(link, Qt::LeftButton);
        const QString message = u"wmk:msgto?to=123456789&subject=Тема&msg=Текст сообщения&BringToFront=y"_s;
        QCOMPARE(shell.opened, QStringList{message});
        // The keys hand on the same text as the click.
        link->setFocus();
        pressKey(link, u"Enter"_s);
        pressKey(link, u"Space"_s);
        QCOMPARE(shell.opened, (QStringList{message, message, message}));
        QVERIFY(view.isVisible());
        QVERIFY(dialogs.calls.isEmpty());
    }
};

VESKO_WIDGET_TEST_MAIN(TestWebView)
#include "test_network_web_view.moc"
