#pragma once

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>

// A control of a window by its name; a missing one ends the test at once, naming it.
template <typename T> T *part(QWidget &window, const QString &name)
{
    T *w = window.findChild<T *>(name);
    if (!w)
        qFatal("no control %s", qPrintable(name));
    return w;
}

template <typename T> T *part(QWidget &window, const char16_t *name)
{
    return part<T>(window, QString::fromUtf16(name));
}

// The rows "Моя сеть" lists, as the participant reads them.
inline QStringList rows(QWidget &window)
{
    QStringList out;
    auto *list = part<QListWidget>(window, u"List1");
    for (int i = 0; i < list->count(); ++i)
        out.append(list->item(i)->text());
    return out;
}

// In "Моя сеть": the WMID typed into its box, then "Добавить" clicked.
inline void typeAndAdd(QWidget &window, const QString &wmid)
{
    QTest::keyClicks(part<QLineEdit>(window, u"Text1"), wmid);
    QTest::mouseClick(part<QPushButton>(window, u"Command1"), Qt::LeftButton);
}

// Which of the main window's level tabs are bold and which underlined, a mark per tab: "BU - - - -".
inline QString levelMarks(QWidget &window)
{
    QStringList out;
    for (int i = 0; i < 5; ++i) {
        const QFont f = part<QWidget>(window, QStringLiteral("Level_%1").arg(i))->font();
        const QString m =
            QString(f.bold() ? QStringLiteral("B") : QString()) + (f.underline() ? QStringLiteral("U") : QString());
        out.append(m.isEmpty() ? QStringLiteral("-") : m);
    }
    return out.join(u' ');
}

// The texts a window shows of its own, as "name: text" in the order of the names: its caption, then every
// label and button (what the participant types into a box is his, not the window's).
inline QStringList windowTexts(QWidget &window)
{
    QStringList out;
    for (QLabel *label : window.findChildren<QLabel *>())
        out.append(label->objectName() + QStringLiteral(": ") + label->text());
    for (QAbstractButton *button : window.findChildren<QAbstractButton *>())
        out.append(button->objectName() + QStringLiteral(": ") + button->text());
    out.sort();
    out.prepend(window.objectName() + QStringLiteral(": ") + window.windowTitle());
    return out;
}
