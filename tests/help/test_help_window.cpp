#include "help/help_window.h"
#include "recorders.h"
#include "shared/clickable_label.h"
#include "shared/profile.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

struct OpenWindow {
    RecordingShell shell;
    ScriptedDialogs dialogs;
    HelpWindow window;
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
        Profile p;
        p.available = true;
        p.Curator_EMail = email;
        return p;
    }
};

} // namespace

class TestHelpWindow : public QObject {
    Q_OBJECT
private slots:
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

    // The one button is both default and cancel: Enter and Escape close wherever the focus is.
    void keysClose_data()
    {
        QTest::addColumn<bool>("onButton");
        QTest::addColumn<int>("key");
        QTest::newRow("Enter in the address box") << false << int(Qt::Key_Return);
        QTest::newRow("keypad Enter in the address box") << false << int(Qt::Key_Enter);
        QTest::newRow("Escape in the address box") << false << int(Qt::Key_Escape);
        QTest::newRow("Enter on Закрыть") << true << int(Qt::Key_Return);
        QTest::newRow("Escape on Закрыть") << true << int(Qt::Key_Escape);
    }
    void keysClose()
    {
        QFETCH(bool, onButton);
        QFETCH(int, key);
        OpenWindow w(QStringLiteral("curator@example.org"));
        QWidget *target = onButton ? static_cast<QWidget *>(w.close) : w.address;
        target->setFocus();
        QTest::keyClick(target, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        QVERIFY(!w.window.isVisible());
        QVERIFY(w.shell.opened.isEmpty());
    }

    void closeButtonCloses()
    {
        OpenWindow w(QStringLiteral("curator@example.org"));
        QTest::mouseClick(w.close, Qt::LeftButton);
        QVERIFY(!w.window.isVisible());
        QVERIFY(w.shell.opened.isEmpty());
    }
};

QTEST_MAIN(TestHelpWindow)
#include "test_help_window.moc"
