#pragma once

#include <QPlainTextEdit>

// A read-only address box: every click selects its whole text, ready to copy.
class SelectAllTextEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit SelectAllTextEdit(QWidget *parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};
