#pragma once

#include <QLabel>

// A label that reports clicks and the pointer entering it (tabs, the news line, link labels).
// Given a focus policy it is a link for the keyboard too: it shows the focus, and Enter and Space act as a
// click, so whoever listens to clicked() serves the keyboard as well.
class ClickableLabel : public QLabel {
    Q_OBJECT
public:
    explicit ClickableLabel(QWidget *parent = nullptr);

    // Draws the focus on this label while another widget holds it for it (the tab strip for its selected tab).
    void setFocusShown(bool shown);
    bool focusShown() const { return m_focusShown; }

signals:
    void clicked();
    void hovered();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_focusShown = false;
};
