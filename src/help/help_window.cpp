#include "help/help_window.h"

HelpWindow::HelpWindow(const Profile &, QWidget *owner) : QDialog(owner) {}
