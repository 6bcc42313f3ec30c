// The ring that shows the keyboard focus, where the style shows none that stands out: around the focused
// button of a real message box, not around the row of buttons it sits in.
#include "recorders.h"
#include "widget_test_main.h"
#include "widgets/dialogs.h"

#include <QDialogButtonBox>
#include <QImage>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

class TestFocusRing : public QObject {
    Q_OBJECT
private slots:
    void surroundsTheDefaultButtonOfAMessageBox_data()
    {
        QTest::addColumn<bool>("question");
        QTest::newRow("an error: one button") << false;
        QTest::newRow("a question: Нет the default") << true;
    }
    void surroundsTheDefaultButtonOfAMessageBox()
    {
        QFETCH(bool, question);
        RealMessageBoxes real;
        QImage shot;
        QRect button, row;
        QColor highlight;
        QTimer poll;
        poll.setInterval(10);
        connect(&poll, &QTimer::timeout, this, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            auto *focus = box ? qobject_cast<QPushButton *>(QApplication::focusWidget()) : nullptr;
            if (!focus || !focus->isVisible())
                return;
            const auto *buttons = box->findChild<QDialogButtonBox *>();
            button = QRect(focus->mapTo(box, QPoint(0, 0)), focus->size());
            row = QRect(buttons->mapTo(box, QPoint(0, 0)), buttons->size());
            highlight = focus->palette().color(QPalette::Active, QPalette::Highlight);
            shot = box->grab().toImage();
            poll.stop();
            QTest::keyClick(box, Qt::Key_Escape);
        });
        poll.start();
        if (question)
            Dialogs::current().ask(nullptr, QStringLiteral("Удаление участника"), QStringLiteral("Удалить?"),
                                   Dialogs::Default::No);
        else
            Dialogs::current().error(nullptr, QStringLiteral("Адрес сайта проекта указан неверно."));
        QVERIFY2(!shot.isNull(), "the message box never had its button focused");
        QVERIFY2(row.left() < button.left() - 10, "the button fills its row: nothing to tell apart");
        const int y = button.center().y();
        QCOMPARE(shot.pixelColor(button.left() - 2, y), highlight);
        QVERIFY(shot.pixelColor(row.left() + 2, y) != highlight);
        QVERIFY(shot.pixelColor(row.left() - 2, y) != highlight);
    }
};

VESKO_WIDGET_TEST_MAIN(TestFocusRing)
#include "test_focus_ring.moc"
