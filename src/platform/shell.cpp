#include "platform/shell.h"

#include <QProcess>
#include <QStringList>

namespace {
Shell *g_shell = nullptr;
}

Shell &Shell::current()
{
    static SystemShell system;
    return g_shell ? *g_shell : system;
}

void Shell::setCurrent(Shell *shell)
{
    g_shell = shell;
}

void SystemShell::open(const QString &text)
{
    // The result is ignored, as the program reports nothing about opening links.
    QProcess::startDetached(QStringLiteral("xdg-open"), QStringList{text});
}
