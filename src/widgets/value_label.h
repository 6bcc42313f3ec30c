#pragma once

#include <QLabel>

// A label that shows the value of the caption beside it, the label whose buddy it is ("Участников в
// списке:" and "3"). Assistive technology reads the two as one, "Участников в списке: 3", and is told
// whenever the value changes.
class ValueLabel : public QLabel {
    Q_OBJECT
public:
    explicit ValueLabel(QWidget *parent = nullptr) : QLabel(parent) { setTextFormat(Qt::PlainText); }
};
