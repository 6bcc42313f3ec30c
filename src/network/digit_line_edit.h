#pragma once

#include <QLineEdit>

// The WMID box: typed characters other than digits are discarded as they are typed. Keys without text and
// shortcuts pass, so pasting works; pasted text is tested when the participant presses "Добавить".
class DigitLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DigitLineEdit(QWidget *parent = nullptr);

    // True when a key press would type a character the box refuses.
    static bool refuses(const QKeyEvent *event);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
