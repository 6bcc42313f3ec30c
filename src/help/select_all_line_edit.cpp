#include "help/select_all_line_edit.h"

SelectAllLineEdit::SelectAllLineEdit(QWidget *parent) : QLineEdit(parent) {}

void SelectAllLineEdit::mouseReleaseEvent(QMouseEvent *event)
{
    QLineEdit::mouseReleaseEvent(event);
    selectAll();
}
