#pragma once

#include "app/startup.h"
#include "recorders.h"

#include <QApplication>
#include <QTest>

// A test main for tests that use the web engine: the same process set-up as the program, and a message box
// that no test expected fails the test at once.
#define VESKO_WEB_TEST_MAIN(TestObject)                                                                                \
    int main(int argc, char **argv)                                                                                    \
    {                                                                                                                  \
        Startup::prepareProcess();                                                                                     \
        QApplication app(argc, argv);                                                                                  \
        Startup::prepareApplication(app);                                                                              \
        UnexpectedDialogs::install();                                                                                  \
        int rc = 0;                                                                                                    \
        {                                                                                                              \
            TestObject tc;                                                                                             \
            rc = QTest::qExec(&tc, argc, argv);                                                                        \
        }                                                                                                              \
        return rc;                                                                                                     \
    }
