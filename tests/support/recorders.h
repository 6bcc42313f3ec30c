#pragma once

#include "platform/shell.h"
#include "widgets/dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QList>
#include <QMessageBox>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QTimer>

// Stands in for the system shell while it lives and records every text handed to it.
class RecordingShell : public Shell {
public:
    RecordingShell() { Shell::setCurrent(this); }
    ~RecordingShell() override { Shell::setCurrent(nullptr); }
    void open(const QString &text) override { opened.append(text); }

    QStringList opened;
};

// What answers a message box when no ScriptedDialogs lives (the test mains put it in place): a box that no
// test expected fails the test at once, instead of waiting for a click that never comes.
class UnexpectedDialogs : public Dialogs {
public:
    static void install() { Dialogs::setCurrent(&instance()); }
    static UnexpectedDialogs &instance()
    {
        static UnexpectedDialogs dialogs;
        return dialogs;
    }

    void error(QWidget *, const QString &text) override { fail(QStringLiteral("Ошибка!!!"), text); }
    bool ask(QWidget *, const QString &title, const QString &text, Default) override
    {
        fail(title, text);
        return false;
    }

private:
    static void fail(const QString &title, const QString &text)
    {
        QTest::qFail(qPrintable(QStringLiteral("a message box nobody expected: ") + title + u'|' + text), __FILE__,
                     __LINE__);
    }
};

// The real message boxes while it lives, for a test in which something else answers them.
class RealMessageBoxes {
public:
    RealMessageBoxes() { Dialogs::setCurrent(nullptr); }
    ~RealMessageBoxes() { UnexpectedDialogs::install(); }
    RealMessageBoxes(const RealMessageBoxes &) = delete;
    RealMessageBoxes &operator=(const RealMessageBoxes &) = delete;
};

// Watches the real message boxes while it lives (with RealMessageBoxes): records each as the participant
// sees it, "title|text|icon|buttons" with the box's default button in brackets, and presses the next
// of the keys given in it, as he would; a box beyond them gets Escape.
class MessageBoxWatcher : public QObject {
public:
    explicit MessageBoxWatcher(const QList<Qt::Key> &keys) : m_keys(keys) { qApp->installEventFilter(this); }
    QStringList seen;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *box = qobject_cast<QMessageBox *>(watched);
        if (!box || event->type() != QEvent::Show)
            return false;
        QStringList buttons;
        for (QAbstractButton *button : box->buttons()) {
            const QString text = button->text().remove(u'&'); // the mnemonic is shown underlined
            buttons << (button == static_cast<QAbstractButton *>(box->defaultButton()) ? u'[' + text + u']' : text);
        }
        const QString icon = box->icon() == QMessageBox::Critical   ? QStringLiteral("error")
                             : box->icon() == QMessageBox::Question ? QStringLiteral("question")
                                                                    : QStringLiteral("other");
        seen << box->windowTitle() + u'|' + box->text() + u'|' + icon + u'|' + buttons.join(u' ');
        const Qt::Key key = m_keys.isEmpty() ? Qt::Key_Escape : m_keys.takeFirst();
        QTimer::singleShot(0, box, [box, key] { QTest::keyClick(box, key); });
        return false;
    }

private:
    QList<Qt::Key> m_keys;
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
    ~ScriptedDialogs() override { UnexpectedDialogs::install(); }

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
