#pragma once

#include <QString>

class QWidget;

// Every message box of the program goes through here, so that tests can answer and record them.
class Dialogs {
public:
    enum class Default { Yes, No }; // the button that Enter presses

    virtual ~Dialogs() = default;
    // The error box titled "Ошибка!!!" with an OK button.
    virtual void error(QWidget *parent, const QString &text) = 0;
    // The Yes/No question box; true only for Yes.
    virtual bool ask(QWidget *parent, const QString &title, const QString &text, Default byDefault = Default::Yes) = 0;

    static Dialogs &current();
    static void setCurrent(Dialogs *dialogs); // nullptr restores the message boxes

    // While one lives (the end of a session), nobody is there to answer: no box is shown and every question
    // gets No, whatever dialogs are current.
    class Unattended {
    public:
        Unattended();
        ~Unattended();
        Unattended(const Unattended &) = delete;
        Unattended &operator=(const Unattended &) = delete;
    };
};

class MessageBoxDialogs : public Dialogs {
public:
    void error(QWidget *parent, const QString &text) override;
    bool ask(QWidget *parent, const QString &title, const QString &text, Default byDefault) override;
};
