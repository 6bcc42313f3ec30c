#include "pages/filtered_line_edit.h"

#include <QKeyEvent>

FilteredLineEdit::FilteredLineEdit(QWidget *parent) : QLineEdit(parent) {}

void FilteredLineEdit::keyPressEvent(QKeyEvent *event)
{
    constexpr Qt::KeyboardModifiers shortcut = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    if (m_accepts && !(event->modifiers() & shortcut)) {
        for (QChar c : event->text()) {
            if (c.category() != QChar::Other_Control && !m_accepts(c)) {
                event->accept();
                return;
            }
        }
    }
    QLineEdit::keyPressEvent(event);
}
