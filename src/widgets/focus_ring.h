#pragma once

#include <QFocusFrame>
#include <QPointer>

// Where the keyboard focus is, in every window of the program, from the moment a window opens. The style
// shows the focus of most controls; around those it shows none of (the level page, a list with or without
// rows, a multi-line or borderless box) or none that differs from their look without it (a window's default
// button), and so around every button, a ring in the highlight colour is drawn just outside the control.
// A QFocusFrame, which assistive technology does not take for a part of the window.
class FocusRing : public QFocusFrame {
    Q_OBJECT
public:
    // Follows the focus from now on, once; later calls do nothing.
    static void install();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit FocusRing(QWidget *parent);
    static void follow(QWidget *focus);
    void surround(QWidget *target);
    void place();

    QPointer<QWidget> m_target;
};
