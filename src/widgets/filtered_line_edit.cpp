#include "widgets/filtered_line_edit.h"

#include <QInputMethodEvent>
#include <QKeyEvent>

namespace {

// The characters of an input method's commit that the test accepts. A commit only inserts, so a control
// character in it would land in the box as it stands: it goes too.
QString accepted(const QString &commit, FilteredLineEdit::Accepts accepts)
{
    if (!accepts)
        return commit;
    QString out;
    out.reserve(commit.size());
    for (QChar c : commit) {
        if (accepts(c))
            out.append(c);
    }
    return out;
}

} // namespace

FilteredLineEdit::FilteredLineEdit(QWidget *parent) : QLineEdit(parent) {}

bool FilteredLineEdit::refuses(const QKeyEvent *event, Accepts accepts)
{
    constexpr Qt::KeyboardModifiers shortcut = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    if (!accepts || (event->modifiers() & shortcut))
        return false;
    for (QChar c : event->text()) {
        if (c.category() != QChar::Other_Control && !accepts(c))
            return true;
    }
    return false;
}

QString FilteredLineEdit::typed(const QString &text) const
{
    if (!m_typed)
        return text;
    QString out = text;
    for (QChar &c : out)
        c = m_typed(c);
    return out;
}

void FilteredLineEdit::keyPressEvent(QKeyEvent *event)
{
    constexpr Qt::KeyboardModifiers shortcut = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    const QString text = typed(event->text());
    if (text == event->text() || (event->modifiers() & shortcut)) {
        takeKey(event);
        return;
    }
    QKeyEvent changed(event->type(), event->key(), event->modifiers(), event->nativeScanCode(),
                      event->nativeVirtualKey(), event->nativeModifiers(), text, event->isAutoRepeat(), event->count());
    takeKey(&changed);
    event->setAccepted(changed.isAccepted());
}

void FilteredLineEdit::takeKey(QKeyEvent *event)
{
    if (refuses(event, m_accepts)) {
        event->accept(); // dropped: the box does not change
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void FilteredLineEdit::inputMethodEvent(QInputMethodEvent *event)
{
    const QString kept = accepted(typed(event->commitString()), m_accepts);
    if (kept == event->commitString()) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    // The same event with the commit as the box takes it; what is still being composed stays shown.
    QInputMethodEvent filtered(event->preeditString(), event->attributes());
    filtered.setCommitString(kept, event->replacementStart(), event->replacementLength());
    QLineEdit::inputMethodEvent(&filtered);
    event->setAccepted(filtered.isAccepted());
}
