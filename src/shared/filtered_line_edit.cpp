#include "shared/filtered_line_edit.h"

#include <QKeyEvent>

FilteredLineEdit::FilteredLineEdit(QWidget *parent) : QLineEdit(parent) {}

bool FilteredLineEdit::refuses(const QKeyEvent *event, Accepts accepts)
{
    constexpr Qt::KeyboardModifiers shortcut = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    if (!accepts || (event->modifiers() & shortcut))
        return false;
    for (QChar c : event->text()) {
        if (c.category() != QChar::Other_Control && !accepts(c))
            return true;
    }
    return false;
}

void FilteredLineEdit::keyPressEvent(QKeyEvent *event)
{
    if (refuses(event, m_accepts)) {
        event->accept(); // dropped: the box does not change
        return;
    }
    QLineEdit::keyPressEvent(event);
}
