#pragma once

#include "app/startup.h"

#include <QByteArray>
#include <QList>

#include <vector>

// The arguments the QApplication is made with. Qt WebEngine takes the arguments after --webEngineArgs from
// QCoreApplication::arguments(), but only while QTWEBENGINE_CHROMIUM_FLAGS is unset; when it is set, the
// engine reads that variable and drops the arguments. So the program puts both after one --webEngineArgs
// and unsets the variable: its own flags first (ownFlags), then the variable's, then those of the command
// line, a later one winning over an earlier one.
class EngineArguments {
public:
    // Reads and unsets QTWEBENGINE_CHROMIUM_FLAGS; argv stays as it is.
    EngineArguments(int argc, char **argv, Startup::Drawing drawing = Startup::Drawing::Software);
    EngineArguments(const EngineArguments &) = delete;
    EngineArguments &operator=(const EngineArguments &) = delete;

    // For QApplication(int &, char **), which keeps both for its life.
    int &count() { return m_count; }
    char **values() { return m_values.data(); }

    // QTWEBENGINE_CHROMIUM_FLAGS taken apart as Qt WebEngine does: at blanks, "..." holding blanks, the
    // quotes themselves dropped.
    static QList<QByteArray> splitFlags(const QByteArray &flags);

    // The program's own flags for the engine with that drawing.
    static QList<QByteArray> ownFlags(Startup::Drawing drawing);

private:
    QList<QByteArray> m_added;
    std::vector<char *> m_values;
    int m_count = 0;
};
