#pragma once

class QDialog;
class QKeyEvent;

// Enter in the dialogs, as on the platform the windows come from: it presses the focused button, and the
// dialog's default button when the focus is elsewhere; a dialog without a default button does nothing then.
namespace DialogKeys {

// Enter or Return as a dialog takes them: without modifiers, or the keypad's Enter.
bool isEnter(const QKeyEvent *event);

// For a dialog that has no default button. Qt makes an auto-default button the default when the dialog is
// shown and keeps the last focused one as the default after the focus has left it, so Enter in a box would
// press it. Here Enter that no control takes does nothing, and no button looks like the default while none
// has the focus.
void withoutDefaultButton(QDialog *dialog);

} // namespace DialogKeys
