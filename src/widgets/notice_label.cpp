#include "widgets/notice_label.h"

#include "widgets/look.h"

#include <QAccessible>

NoticeLabel::NoticeLabel(QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    Look::setTextColor(this, Look::noticeRed);
    hide();
}

void NoticeLabel::setNotice(const QString &text)
{
    // The text first: whoever is told that the notice appeared reads it at once.
    setText(text);
    if (text.isEmpty()) {
        hide();
        return;
    }
    if (!isHidden())
        return;
    show(); // told as the alert coming into view; the alert event is for the bridges that carry it
    if (isVisible()) {
        QAccessibleEvent event(this, QAccessible::Alert);
        QAccessible::updateAccessibility(&event);
    }
}
