#include "network/web_window.h"

WebWindow::WebWindow(Ledger &, const Profile &, const QString &, QWidget *owner) : QDialog(owner) {}
