// "Моя сеть" as a screen reader and a keyboard user meet it: the notice is an alert, told as it appears and
// as it goes, the count and the earnings are read with their captions and told as they change, the focus
// shows at every stop, and the notice stays red and readable on a dark desktop.
#include "accessibility_events.h"
#include "contrast.h"
#include "controls.h"
#include "dark_palette.h"
#include "files.h"
#include "focus_shots.h"
#include "keys.h"
#include "network/ledger.h"
#include "network/ledger_file.h"
#include "network/web_view_window.h"
#include "network/web_window.h"
#include "profiles.h"
#include "recorders.h"
#include "widget_test_main.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

const QString kNotice = u"Внимание!!! У вас достаточно средств для перехода на 2 уровень!!!"_s;
const QByteArray kFourOfLevel1 = "\"1\",1\r\n\"2\",1\r\n\"3\",1\r\n\"4\",1\r\n";

// Opens the last row's participant view by a double-click and deletes him there.
void deleteLastRow(QWidget &w)
{
    auto *list = part<QListWidget>(w, u"List1");
    QTimer::singleShot(0, &w, [&] {
        if (auto *view = w.findChild<WebViewWindow *>(u"Web_view"_s))
            QTest::mouseClick(part<QPushButton>(*view, u"Command2"), Qt::LeftButton);
    });
    const QPoint at = list->visualItemRect(list->item(list->count() - 1)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}

struct Opened {
    QTemporaryDir dir;
    Ledger ledger;
    std::unique_ptr<WebWindow> w;

    explicit Opened(const QByteArray &webDat, int level = 1)
    {
        if (!webDat.isNull() && !writeFile(LedgerFile::path(dir.path()), webDat))
            qFatal("cannot write web.dat");
        w = std::make_unique<WebWindow>(ledger, profileAt(level), dir.path(), nullptr);
        w->show();
        if (!QTest::qWaitForWindowActive(w.get()))
            qFatal("window not active");
    }
};

} // namespace

class TestWebWindowAccess : public QObject {
    Q_OBJECT
private slots:
    // The fifth entry of level 1 brings the notice: an alert, told by its text, as it comes into view; the
    // delete that takes the earnings below the threshold takes it out of view again, and that is told too.
    void noticeIsAnAlertToldAsItComesAndGoes()
    {
        if (!AccessibilityEvents::available())
            QSKIP("needs Qt's private headers (qt6-base-private-dev; make test installs it)");
        ScriptedDialogs dialogs;
        dialogs.setNextAnswers({true, true});
        Opened o(kFourOfLevel1);
        auto *notice = part<QLabel>(*o.w, u"Label7");
        QCOMPARE(accessibleRole(notice), QAccessible::AlertMessage);
        QVERIFY(notice->isHidden());
        QVERIFY(QAccessible::queryAccessibleInterface(notice)->state().invisible);

        AccessibilityEvents events;
        typeAndAdd(*o.w, u"5"_s);
        QCOMPARE(events.of(notice),
                 (QStringList{u"NameChanged: "_s + kNotice, u"ObjectShow: "_s + kNotice, u"Alert: "_s + kNotice}));
        QCOMPARE(accessibleName(notice), kNotice);
        QVERIFY(!QAccessible::queryAccessibleInterface(notice)->state().invisible);
        QVERIFY(o.w->rect().contains(notice->geometry()));

        events.clear();
        deleteLastRow(*o.w);
        QCOMPARE(dialogs.calls.size(), 2);
        QCOMPARE(events.of(notice), (QStringList{u"NameChanged: "_s, u"ObjectHide: "_s}));
        QVERIFY(notice->isHidden());
    }

    // A window that opens with the notice shows it as it shows itself.
    void windowOpensWithTheAlertInView()
    {
        if (!AccessibilityEvents::available())
            QSKIP("needs Qt's private headers (qt6-base-private-dev; make test installs it)");
        AccessibilityEvents events;
        Opened o(kFourOfLevel1 + "\"5\",1\r\n");
        auto *notice = part<QLabel>(*o.w, u"Label7");
        QVERIFY(notice->isVisible());
        QCOMPARE(events.of(notice, {QAccessible::ObjectShow}), QStringList{u"ObjectShow: "_s + kNotice});
    }

    // The count and the earnings are read with their captions, and each change is told with the new name;
    // a refresh that changes nothing tells nothing.
    void countAndEarningsAreReadWithTheirCaptions()
    {
        if (!AccessibilityEvents::available())
            QSKIP("needs Qt's private headers (qt6-base-private-dev; make test installs it)");
        ScriptedDialogs dialogs;
        dialogs.setNextAnswers({true});
        Opened o("\"11\",1\r\n\"22\",1\r\n\"33\",1\r\n", 0);
        auto *count = part<QLabel>(*o.w, u"Label4");
        auto *earnings = part<QLabel>(*o.w, u"Summa");
        QCOMPARE(accessibleName(count), u"Участников в списке: 3"_s);
        QCOMPARE(accessibleName(earnings), u"Заработано в проекте Zarnet: 0.03 WMZ"_s);
        QCOMPARE(accessibleLabel(count), u"Участников в списке:"_s);
        QCOMPARE(accessibleLabel(earnings), u"Заработано в проекте Zarnet:"_s);

        AccessibilityEvents events;
        typeAndAdd(*o.w, u"44"_s);
        QCOMPARE(events.of(count), QStringList{u"NameChanged: Участников в списке: 4"_s});
        QCOMPARE(events.of(earnings), QStringList{u"NameChanged: Заработано в проекте Zarnet: 0.04 WMZ"_s});

        events.clear();
        QTest::keyClick(part<QComboBox>(*o.w, u"Combo1"), Qt::Key_Down); // level 2: nobody there
        QCOMPARE(events.of(count), QStringList{u"NameChanged: Участников в списке: 0"_s});
        QCOMPARE(events.of(earnings), QStringList());
    }

    // A shot of the window with the focus on the control and one with the focus elsewhere: the control looks
    // different. The selector as the window opens with it, the others reached with Tab.
    void focusShows_data()
    {
        QTest::addColumn<QByteArray>("webDat");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("before"); // empty: the focus the window opens with
        QTest::newRow("the level selector") << QByteArray() << u"Combo1"_s << QString();
        QTest::newRow("the list without rows") << QByteArray() << u"List1"_s << u"Combo1"_s;
        QTest::newRow("the list with rows") << QByteArray("\"11\",1\r\n\"22\",1\r\n") << u"List1"_s << u"Combo1"_s;
        QTest::newRow("the WMID box") << QByteArray() << u"Text1"_s << u"List1"_s;
        QTest::newRow("the button Добавить") << QByteArray() << u"Command1"_s << u"Text1"_s;
        QTest::newRow("the button Закрыть") << QByteArray() << u"Command2"_s << u"Command1"_s;
    }
    void focusShows()
    {
        QFETCH(QByteArray, webDat);
        QFETCH(QString, control);
        QFETCH(QString, before);
        Opened o(webDat, 0);
        if (before.isEmpty())
            checkFocusShowsAsOpened(*o.w, control);
        else
            checkFocusShowsAfterTab(*o.w, before, control);
    }

    // On a dark desktop the notice stays red and readable on the window, 4.5:1 at least; on a light one it is
    // the red it was designed in.
    void noticeColourOnADarkDesktop()
    {
        const QPalette light = QApplication::palette();
        const auto restore = qScopeGuard([&] { QApplication::setPalette(light); });
        Opened o(kFourOfLevel1 + "\"5\",1\r\n");
        auto *notice = part<QLabel>(*o.w, u"Label7");
        QCOMPARE(notice->palette().color(QPalette::WindowText), QColor(255, 0, 0));

        QApplication::setPalette(darkPalette());
        QTRY_COMPARE(notice->palette().color(QPalette::Window), QColor(0x2d, 0x2d, 0x2d));
        const QColor text = notice->palette().color(QPalette::WindowText);
        QVERIFY2(wcagContrast(text, QColor(0x2d, 0x2d, 0x2d)) >= 4.5, qPrintable(text.name()));
        QVERIFY2(hueNear(text, 0), qPrintable(text.name()));

        QApplication::setPalette(light);
        QTRY_COMPARE(notice->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    }
};

VESKO_WIDGET_TEST_MAIN(TestWebWindowAccess)
#include "test_network_web_window_access.moc"
