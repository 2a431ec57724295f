#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QProcess;

// The controller's route set-up tool, run as a program of its own. Only one runs at a time:
// starting it again closes the one started before. Nothing waits for it and a tool that
// cannot be started is not reported; what it does once started is its own business.
class RouteSetupTool
{
public:
    RouteSetupTool();
    // Closes a tool still running.
    ~RouteSetupTool();
    RouteSetupTool(const RouteSetupTool &) = delete;
    RouteSetupTool &operator=(const RouteSetupTool &) = delete;

    // The platform's tool, started without arguments (routesetuptool_windows.cpp,
    // routesetuptool_unix.cpp).
    static QString defaultProgram();

    // Another program in its place (tests start a stand-in).
    void setProgram(const QString &program, const QStringList &arguments = {});
    QString program() const { return m_program; }

    void start();
    bool isRunning() const;
    // The running tool's process id; 0 when none runs.
    qint64 processId() const;

private:
    std::unique_ptr<QProcess> m_process;
    QString m_program;
    QStringList m_arguments;
};
