#include "pages/new_page_window.h"

NewPageWindow::NewPageWindow(const Settings &, QWidget *owner) : QDialog(owner) {}
