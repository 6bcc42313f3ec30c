#pragma once

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include <functional>
#include <initializer_list>

// Keys by the names a participant gives them, pressed as the keyboard sends them. Ctrl+Shift+Tab arrives
// as Backtab with both modifiers, as X11 sends it; "Ctrl+Shift+Tab as Tab" is the Tab key with both, as
// other systems send it.
inline void pressKey(QWidget *target, const QString &name)
{
    struct Named {
        const char16_t *name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    static const Named keys[] = {
        {u"Enter", Qt::Key_Return, Qt::NoModifier},
        {u"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier},
        {u"Space", Qt::Key_Space, Qt::NoModifier},
        {u"Escape", Qt::Key_Escape, Qt::NoModifier},
        {u"Tab", Qt::Key_Tab, Qt::NoModifier},
        {u"Shift+Tab", Qt::Key_Backtab, Qt::ShiftModifier},
        {u"Left", Qt::Key_Left, Qt::NoModifier},
        {u"Right", Qt::Key_Right, Qt::NoModifier},
        {u"Down", Qt::Key_Down, Qt::NoModifier},
        {u"Ctrl+Tab", Qt::Key_Tab, Qt::ControlModifier},
        {u"Ctrl+Shift+Tab", Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier},
        {u"Ctrl+Shift+Tab as Tab", Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier},
        {u"Ctrl+PgDown", Qt::Key_PageDown, Qt::ControlModifier},
        {u"Ctrl+PgUp", Qt::Key_PageUp, Qt::ControlModifier},
    };
    for (const Named &k : keys) {
        if (name == QStringView(k.name)) {
            QTest::keyClick(target, k.key, k.modifiers);
            return;
        }
    }
    qFatal("no key %s", qPrintable(name));
}

// A case of a table of keys: the control with the focus, the key pressed there, and what came of it.
struct KeyCase {
    const char16_t *focus, *key;
    QString outcome;
};

// The columns focus, key and outcome of a _data() table, one row "<key> on <focus>" for each case.
inline void addKeyCases(std::initializer_list<KeyCase> cases)
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("outcome");
    for (const KeyCase &c : cases) {
        const QString focus = QString::fromUtf16(c.focus), key = QString::fromUtf16(c.key);
        QTest::addRow("%s on %s", qPrintable(key), qPrintable(focus)) << focus << key << c.outcome;
    }
}

// The key pressed where the focus is, as the keyboard delivers it.
inline void pressKey(const QString &name)
{
    QWidget *focus = QApplication::focusWidget();
    if (!focus)
        qFatal("no focus for the key %s", qPrintable(name));
    pressKey(focus, name);
}

// Waits until the keys go to the window: it is active and the focus has moved into it. False after 5 s.
inline bool waitForKeys(QWidget &window)
{
    return QTest::qWaitFor(
        [&window] { return window.isActiveWindow() && window.isAncestorOf(QApplication::focusWidget()); });
}

// The controls the Tab key visits, one name per press, starting where the focus is: the focused control's
// name, or what `focusName` calls the place of the focus (a control that hands the focus to a part inside).
inline QStringList tabVisits(int presses, const QString &key = QStringLiteral("Tab"),
                             const std::function<QString()> &focusName = {})
{
    QStringList out;
    for (int i = 0; i < presses; ++i) {
        pressKey(key);
        QWidget *focus = QApplication::focusWidget();
        out.append(focusName ? focusName() : focus ? focus->objectName() : QStringLiteral("<none>"));
    }
    return out;
}

// Types each character as a key press carrying it, as a keyboard does (Cyrillic included).
inline void typeText(QWidget *box, const QString &text)
{
    for (QChar c : text) {
        const Qt::Key key = c.unicode() < 128 ? QTest::asciiToKey(char(c.unicode())) : Qt::Key(c.toUpper().unicode());
        QTest::sendKeyEvent(QTest::Click, box, key, QString(c), Qt::NoModifier);
    }
}

// Text pasted with Ctrl+V where the box's cursor is, through the clipboard.
inline void paste(QWidget *box, const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
}

// Text committed by an input method (compose, dead keys, IBus), as it reaches the focused box.
inline void commitText(QWidget *box, const QString &text)
{
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(box, &event);
}

// What assistive technology is told of a widget: its name, and its role.
inline QString accessibleName(QObject *object)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(object);
    return iface ? iface->text(QAccessible::Name) : QStringLiteral("<none>");
}

// The caption that labels a widget (a label whose buddy it is), as assistive technology reads it. On Linux a
// combo box is named by its current entry and labelled by its caption.
inline QString accessibleLabel(QObject *object)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(object);
    if (!iface)
        return QStringLiteral("<none>");
    QStringList labels;
    for (const auto &relation : iface->relations(QAccessible::Label))
        labels.append(relation.first->text(QAccessible::Name));
    return labels.join(u'|');
}

inline QAccessible::Role accessibleRole(QObject *object)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(object);
    return iface ? iface->role() : QAccessible::NoRole;
}
