#include "profile/credential_line_edit.h"

#include "shared/profile.h"

#include <QInputMethodEvent>
#include <QKeyEvent>

CredentialLineEdit::CredentialLineEdit(QWidget *parent) : FilteredLineEdit(parent)
{
    setAccepts(&Profile::isCredentialCharacter);
}

void CredentialLineEdit::keyPressEvent(QKeyEvent *event)
{
    constexpr Qt::KeyboardModifiers shortcut = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    const QString upper = event->text().toUpper();
    if ((event->modifiers() & shortcut) || upper == event->text()) {
        FilteredLineEdit::keyPressEvent(event);
        return;
    }
    QKeyEvent typed(event->type(), event->key(), event->modifiers(), event->nativeScanCode(), event->nativeVirtualKey(),
                    event->nativeModifiers(), upper, event->isAutoRepeat(), event->count());
    FilteredLineEdit::keyPressEvent(&typed);
    event->setAccepted(typed.isAccepted());
}

void CredentialLineEdit::inputMethodEvent(QInputMethodEvent *event)
{
    const QString upper = event->commitString().toUpper();
    if (upper == event->commitString()) {
        FilteredLineEdit::inputMethodEvent(event);
        return;
    }
    QInputMethodEvent typed(event->preeditString(), event->attributes());
    typed.setCommitString(upper, event->replacementStart(), event->replacementLength());
    FilteredLineEdit::inputMethodEvent(&typed);
    event->setAccepted(typed.isAccepted());
}
