#pragma once

#include "widgets/filtered_line_edit.h"

// The credential box: hexadecimal digits only, a typed small letter becoming a capital, as the site knows
// the credential. Typed and committed text passes the filter; pasted text is checked at the button.
class CredentialLineEdit : public FilteredLineEdit {
    Q_OBJECT
public:
    explicit CredentialLineEdit(QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
};
