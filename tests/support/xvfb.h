#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>

// An X server of its own for one test, on the display it chose itself.
class Xvfb {
public:
    Xvfb()
    {
        m_server.start(QStringLiteral("Xvfb"),
                       {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                        QStringLiteral("0"), QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
                        QStringLiteral("tcp")});
        // It writes the display's number once it accepts clients.
        while (m_server.waitForReadyRead(20000) && !m_server.canReadLine()) {
        }
        const QByteArray number = m_server.readLine().trimmed();
        if (!number.isEmpty())
            m_display = u':' + QString::fromLatin1(number);
    }
    ~Xvfb()
    {
        m_server.terminate();
        m_server.waitForFinished(10000);
    }
    QString display() const { return m_display; }

    // Whether the X server can be started here at all (Debian's xvfb).
    static bool available() { return !QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty(); }

    // The program's environment on this display. Under the sanitizers the display's GL libraries are
    // unloaded before the leak check and leave allocations that no suppression can name (and whose report
    // would be output): the leak check alone goes, everything else stays checked.
    void showOn(QProcessEnvironment &env) const
    {
        env.insert(QStringLiteral("DISPLAY"), m_display);
        if (env.contains(QStringLiteral("ASAN_OPTIONS")))
            env.insert(QStringLiteral("ASAN_OPTIONS"),
                       env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
    }

    // A program shown on this display as a participant's desktop would start it: the X11 platform, software
    // drawing, and no session manager of the desktop the tests run in.
    void showProgramOn(QProcessEnvironment &env) const
    {
        showOn(env);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"), QStringLiteral("--disable-gpu"));
        env.remove(QStringLiteral("SESSION_MANAGER"));
    }

    // The whole environment of such a program: the tests' own, shown as above.
    QProcessEnvironment programEnvironment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        showProgramOn(env);
        return env;
    }

private:
    QProcess m_server;
    QString m_display;
};
