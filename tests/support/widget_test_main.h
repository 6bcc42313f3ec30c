#pragma once

#include "recorders.h"
#include "widgets/accessibility.h"

#include <QApplication>
#include <QTest>

// A test main for the windows: the application and the accessible interfaces, as the program's start-up
// installs them; a message box that no test expected fails the test at once.
#define VESKO_WIDGET_TEST_MAIN(TestObject)                                                                             \
    int main(int argc, char **argv)                                                                                    \
    {                                                                                                                  \
        QApplication app(argc, argv);                                                                                  \
        Accessibility::install();                                                                                      \
        UnexpectedDialogs::install();                                                                                  \
        TestObject tc;                                                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                                          \
    }
