#pragma once

#include "platform/shell.h"
#include "widgets/dialogs.h"

#include <QList>
#include <QString>
#include <QStringList>

// Stands in for the system shell while it lives and records every text handed to it.
class RecordingShell : public Shell {
public:
    RecordingShell() { Shell::setCurrent(this); }
    ~RecordingShell() override { Shell::setCurrent(nullptr); }
    void open(const QString &text) override { opened.append(text); }

    QStringList opened;
};

// Answers the message boxes while it lives, from a script, and records what was asked.
class ScriptedDialogs : public Dialogs {
public:
    struct Call {
        bool question = false; // false: an error box
        QString title;
        QString text;
        bool yesByDefault = false; // of a question: Enter presses Yes
    };

    ScriptedDialogs() { Dialogs::setCurrent(this); }
    ~ScriptedDialogs() override { Dialogs::setCurrent(nullptr); }

    // The answers to the next questions, in order; a question beyond them is answered No.
    void setNextAnswers(const QList<bool> &answers) { m_answers = answers; }

    void error(QWidget *, const QString &text) override { calls.append({false, QStringLiteral("Ошибка!!!"), text}); }
    bool ask(QWidget *, const QString &title, const QString &text, Default byDefault) override
    {
        calls.append({true, title, text, byDefault == Default::Yes});
        return m_answers.isEmpty() ? false : m_answers.takeFirst();
    }

    QStringList errors() const
    {
        QStringList out;
        for (const Call &c : calls)
            if (!c.question)
                out.append(c.text);
        return out;
    }

    // Every box asked, questions and errors alike, as "title|text".
    QStringList asked() const
    {
        QStringList out;
        for (const Call &c : calls)
            out.append(c.title + u'|' + c.text);
        return out;
    }

    QList<Call> calls;

private:
    QList<bool> m_answers;
};
