#pragma once

#include <QDialog>

struct Settings;

// The window "Управление страничкой".
class NewPageWindow : public QDialog {
    Q_OBJECT
public:
    NewPageWindow(const Settings &settings, QWidget *owner);
};
