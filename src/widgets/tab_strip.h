#pragma once

#include <QList>
#include <QWidget>

class ClickableLabel;

// A row of label tabs that is one stop of the Tab order. It shows the focus on the selected tab; Left and
// Right ask for the tab beside it, a click on a tab asks for that one. The owner decides and then tells
// the strip which tab is selected.
class TabStrip : public QWidget {
    Q_OBJECT
public:
    explicit TabStrip(QWidget *parent = nullptr);

    // The tabs, child labels of the strip, in their order. Only they take clicks: the gaps between them
    // stay the surface underneath.
    void setTabs(const QList<ClickableLabel *> &tabs);
    int count() const { return int(m_tabs.size()); }
    ClickableLabel *tab(int index) const { return m_tabs.value(index); }

    int current() const { return m_current; }
    void setCurrent(int index);

signals:
    void tabRequested(int index);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void showFocus();

    QList<ClickableLabel *> m_tabs;
    int m_current = -1;
};
