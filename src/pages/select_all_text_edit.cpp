#include "pages/select_all_text_edit.h"

SelectAllTextEdit::SelectAllTextEdit(QWidget *parent) : QPlainTextEdit(parent) {}

void SelectAllTextEdit::mouseReleaseEvent(QMouseEvent *event)
{
    QPlainTextEdit::mouseReleaseEvent(event);
    selectAll();
}
