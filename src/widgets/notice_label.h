#pragma once

#include <QLabel>

// The notice of a window: red, and shown only while it has a text. Assistive technology takes it for an
// alert and is told when it appears and when its text changes.
class NoticeLabel : public QLabel {
    Q_OBJECT
public:
    explicit NoticeLabel(QWidget *parent = nullptr);

    // Shows the text, or hides the notice for an empty text.
    void setNotice(const QString &text);
};
