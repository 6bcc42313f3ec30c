#include "network/digit_line_edit.h"

#include <QKeyEvent>

DigitLineEdit::DigitLineEdit(QWidget *parent) : QLineEdit(parent) {}

bool DigitLineEdit::refuses(const QKeyEvent *event)
{
    if (event->text().isEmpty() || event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    // Some platforms give Delete the text "\x7f"; it edits, it types nothing.
    if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete)
        return false;
    const QString text = event->text();
    return !std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

void DigitLineEdit::keyPressEvent(QKeyEvent *event)
{
    if (refuses(event)) {
        // Ignored, not swallowed: Escape still reaches the window and closes it.
        event->ignore();
        return;
    }
    QLineEdit::keyPressEvent(event);
}
