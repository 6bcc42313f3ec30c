#include "widgets/tab_strip.h"

#include "widgets/clickable_label.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QRegion>

TabStrip::TabStrip(QWidget *parent) : QWidget(parent)
{
    // The keyboard only: a click selects a tab without moving the focus, as the tabs always did.
    setFocusPolicy(Qt::TabFocus);
}

void TabStrip::setTabs(const QList<ClickableLabel *> &tabs)
{
    m_tabs = tabs;
    QRegion places;
    for (int i = 0; i < m_tabs.size(); ++i) {
        ClickableLabel *tab = m_tabs[i];
        places += tab->geometry();
        connect(tab, &ClickableLabel::clicked, this, [this, i] { emit tabRequested(i); });
    }
    setMask(places);
}

void TabStrip::setCurrent(int index)
{
    if (index < 0 || index >= m_tabs.size())
        return;
    const bool moved = index != m_current;
    m_current = index;
    showFocus();
    if (moved && hasFocus()) {
        QAccessibleEvent event(this, QAccessible::Focus);
        event.setChild(index);
        QAccessible::updateAccessibility(&event);
    }
}

void TabStrip::keyPressEvent(QKeyEvent *event)
{
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        int step = 0;
        if (event->key() == Qt::Key_Left)
            step = layoutDirection() == Qt::RightToLeft ? 1 : -1;
        else if (event->key() == Qt::Key_Right)
            step = layoutDirection() == Qt::RightToLeft ? -1 : 1;
        if (step) {
            // No wrap at the ends, as tab rows do; Ctrl+Tab is the key that goes round.
            const int next = m_current + step;
            if (next >= 0 && next < m_tabs.size())
                emit tabRequested(next);
            event->accept();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

void TabStrip::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    showFocus();
}

void TabStrip::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    showFocus();
}

void TabStrip::showFocus()
{
    for (int i = 0; i < m_tabs.size(); ++i)
        m_tabs[i]->setFocusShown(hasFocus() && i == m_current);
}
