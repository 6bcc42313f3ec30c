#include "shared/dialogs.h"

#include <QMessageBox>

namespace {
Dialogs *g_dialogs = nullptr;
}

Dialogs &Dialogs::current()
{
    static MessageBoxDialogs boxes;
    return g_dialogs ? *g_dialogs : boxes;
}

void Dialogs::setCurrent(Dialogs *dialogs)
{
    g_dialogs = dialogs;
}

// Built as objects: the static helpers cannot be told to show the text as plain text.
void MessageBoxDialogs::error(QWidget *parent, const QString &text)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Ошибка!!!"), text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

bool MessageBoxDialogs::ask(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, parent);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}
