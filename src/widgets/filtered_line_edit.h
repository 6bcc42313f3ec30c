#pragma once

#include <QLineEdit>

// A line box whose typed characters pass a test; refused ones are dropped before they reach the box.
// Keys that type no printable character (Backspace, Delete, Enter, Escape, Tab, arrows) and shortcuts pass,
// so editing, the default and cancel buttons and paste keep working; pasted text is checked at the buttons.
// Text an input method commits (compose and dead keys, IBus) is typed text too and passes the same test.
// A box may also change what is typed before the test sees it (a small letter becoming a capital).
class FilteredLineEdit : public QLineEdit {
    Q_OBJECT
public:
    using Accepts = bool (*)(QChar);
    using Typed = QChar (*)(QChar);

    explicit FilteredLineEdit(QWidget *parent = nullptr);
    void setAccepts(Accepts accepts) { m_accepts = accepts; }
    void setTyped(Typed typed) { m_typed = typed; }

    // True when the key press would type a character the test refuses.
    static bool refuses(const QKeyEvent *event, Accepts accepts);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;

private:
    QString typed(const QString &text) const;
    void takeKey(QKeyEvent *event);

    Accepts m_accepts = nullptr;
    Typed m_typed = nullptr;
};
