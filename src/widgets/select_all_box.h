#pragma once

#include <QFocusEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>

// A read-only box whose whole text is selected on every click, ready to copy, and when the Tab key
// reaches it. One template for the one-line and the multi-line box.
template <typename Box> class SelectAllBox : public Box {
public:
    explicit SelectAllBox(QWidget *parent = nullptr) : Box(parent) {}

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        Box::mouseReleaseEvent(event);
        this->selectAll();
    }
    void focusInEvent(QFocusEvent *event) override
    {
        Box::focusInEvent(event);
        if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason)
            this->selectAll();
    }
};

using SelectAllLineEdit = SelectAllBox<QLineEdit>;
using SelectAllTextEdit = SelectAllBox<QPlainTextEdit>;
