#pragma once

#include <QString>

// What stands in place of the system shell's open action: receives the one text Open_Link hands on.
class Shell {
public:
    virtual ~Shell() = default;
    virtual void open(const QString &text) = 0;

    // The shell in use; the system's unless a test has put its own in place.
    static Shell &current();
    static void setCurrent(Shell *shell); // nullptr restores the system's
};

// Starts xdg-open with the text as its one argument, no shell in between.
class SystemShell : public Shell {
public:
    void open(const QString &text) override;
};
