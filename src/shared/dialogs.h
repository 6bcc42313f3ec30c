#pragma once

#include <QString>

class QWidget;

// Every message box of the program goes through here, so that tests can answer and record them.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    // The error box titled "Ошибка!!!" with an OK button.
    virtual void error(QWidget *parent, const QString &text) = 0;
    // The Yes/No question box; true only for Yes.
    virtual bool ask(QWidget *parent, const QString &title, const QString &text) = 0;

    static Dialogs &current();
    static void setCurrent(Dialogs *dialogs); // nullptr restores the message boxes
};

class MessageBoxDialogs : public Dialogs {
public:
    void error(QWidget *parent, const QString &text) override;
    bool ask(QWidget *parent, const QString &title, const QString &text) override;
};
