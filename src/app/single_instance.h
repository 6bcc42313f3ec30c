#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <chrono>

// One program per program folder. The first start on a folder holds the folder's lock and listens; a later
// start on the same folder asks the running program to bring its window to the front and ends, so that two
// programs never write one web.dat over each other. A lock left by a program that was killed or crashed is
// taken over.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Outcome {
        First,     // this start runs the program
        Activated, // the running program has come to the front
        NoAnswer,  // a program holds the folder but does not answer
    };

    explicit SingleInstance(const QString &programFolder, QObject *parent = nullptr);
    ~SingleInstance() override;

    Outcome start(std::chrono::milliseconds answerLimit = std::chrono::seconds(2));

    static QString lockFilePath(const QString &programFolder);
    // The local socket of the program of that folder: in the user's runtime folder, named after the folder.
    static QString serverName(const QString &programFolder);

signals:
    // A later start on this folder asks for the window.
    void activationRequested();

private:
    bool takeLock();
    bool askTheRunningOne(std::chrono::milliseconds limit);
    void listen();

    QString m_folder;
    QLockFile m_lock;
    QLocalServer m_server;
};
