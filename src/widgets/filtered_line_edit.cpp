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

void FilteredLineEdit::keyPressEvent(QKeyEvent *event)
{
    if (refuses(event, m_accepts)) {
        event->accept(); // dropped: the box does not change
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void FilteredLineEdit::inputMethodEvent(QInputMethodEvent *event)
{
    const QString kept = accepted(event->commitString(), m_accepts);
    if (kept.size() == event->commitString().size()) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    // The same event with the refused characters taken out; what is still being composed stays shown.
    QInputMethodEvent filtered(event->preeditString(), event->attributes());
    filtered.setCommitString(kept, event->replacementStart(), event->replacementLength());
    QLineEdit::inputMethodEvent(&filtered);
    event->setAccepted(filtered.isAccepted());
}
