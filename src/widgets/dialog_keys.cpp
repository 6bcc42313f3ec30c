#include "widgets/dialog_keys.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>

namespace DialogKeys {

bool isEnter(const QKeyEvent *event)
{
    return (event->key() == Qt::Key_Return && event->modifiers() == Qt::NoModifier) ||
           (event->key() == Qt::Key_Enter &&
            (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier));
}

namespace {

// Takes the default from every button of the dialog but the one that holds the dialog's focus.
class NoDefaultButton : public QObject {
public:
    explicit NoDefaultButton(QDialog *dialog) : QObject(dialog), m_dialog(dialog)
    {
        // For the look: showing makes the first auto-default button after the focus the default (once the
        // dialog's own show has run, hence queued), focusing a button makes it the default, and leaving it
        // gives the default back to the first one that had it. focusChanged comes after the focus-out and
        // focus-in events that do so.
        dialog->installEventFilter(this);
        connect(qApp, &QApplication::focusChanged, this, [this] {
            // A hidden dialog has no say (and one being destroyed has hidden itself first).
            if (m_dialog->isVisible())
                clear();
        });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_dialog)
            return false;
        if (event->type() == QEvent::Show)
            QMetaObject::invokeMethod(this, &NoDefaultButton::clear, Qt::QueuedConnection);
        // Enter that reaches the dialog comes from a control that did not take it, not from a button;
        // whatever Qt holds as the default, it presses nothing.
        return event->type() == QEvent::KeyPress && isEnter(static_cast<QKeyEvent *>(event));
    }

private:
    void clear()
    {
        const QWidget *focus = m_dialog->focusWidget();
        // Its own buttons only: a dialog it owns may be in the middle of being destroyed.
        for (QPushButton *button : m_dialog->findChildren<QPushButton *>(Qt::FindDirectChildrenOnly)) {
            if (button != focus && button->isDefault())
                button->setDefault(false);
        }
    }

    QDialog *m_dialog;
};

} // namespace

void withoutDefaultButton(QDialog *dialog)
{
    new NoDefaultButton(dialog);
}

} // namespace DialogKeys
