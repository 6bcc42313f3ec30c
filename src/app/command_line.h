#pragma once

#include <QString>
#include <QStringList>

// zarnet-vesko [--folder DIR] [--site URL] [--profile] [--gpu], read before anything needs a display.
namespace CommandLine {

struct Request {
    enum class Action {
        Run,   // start the program with folder and site
        Print, // print text on standard output and exit 0 (--help, --version)
        Fail   // print text, one line, on standard error and exit 2
    };
    Action action = Action::Run;
    QString text;
    QString folder; // absolute, and made; empty when not given
    QString site;   // the site address, checked and without its closing "/"; empty when not given
    bool profile = false; // open the window "Профиль участника", in the program already running if there is one
    bool gpu = false; // --gpu: draw through OpenGL instead of in software
};

// arguments.first() is the program's own name. Everything from --webEngineArgs on is the web engine's. A
// --folder is made when missing, and refused when it cannot be made, is no folder or cannot be written.
Request parse(const QStringList &arguments);

QStringList fromArgv(int argc, char **argv);

// Prints what a Print or Fail request says and gives the exit code: 0, or 2 for Fail.
int answer(const Request &request);

QString helpText();
QString versionText();

} // namespace CommandLine
