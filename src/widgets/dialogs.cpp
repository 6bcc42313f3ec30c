#include "widgets/dialogs.h"

#include <QMessageBox>

namespace {

Dialogs *g_dialogs = nullptr;
int g_unattended = 0;

class NobodyThere : public Dialogs {
public:
    void error(QWidget *, const QString &) override {}
    bool ask(QWidget *, const QString &, const QString &, Default) override { return false; }
};

} // namespace

Dialogs &Dialogs::current()
{
    static MessageBoxDialogs boxes;
    static NobodyThere nobody;
    if (g_unattended > 0)
        return nobody;
    return g_dialogs ? *g_dialogs : boxes;
}

void Dialogs::setCurrent(Dialogs *dialogs)
{
    g_dialogs = dialogs;
}

Dialogs::Unattended::Unattended()
{
    ++g_unattended;
}

Dialogs::Unattended::~Unattended()
{
    --g_unattended;
}

// Built as objects: the static helpers cannot be told to show the text as plain text.
void MessageBoxDialogs::error(QWidget *parent, const QString &text)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Ошибка!!!"), text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

bool MessageBoxDialogs::ask(QWidget *parent, const QString &title, const QString &text, Default byDefault)
{
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, parent);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(byDefault == Default::Yes ? QMessageBox::Yes : QMessageBox::No);
    box.setEscapeButton(QMessageBox::No); // Escape never goes on, whatever Enter does
    return box.exec() == QMessageBox::Yes;
}
