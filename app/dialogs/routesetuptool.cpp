/*
 * Starts the set-up tool through one reused QProcess and reads its state and process id from
 * there.
 */
#include "app/dialogs/routesetuptool.h"

#include <QProcess>

RouteSetupTool::RouteSetupTool()
    : m_process(std::make_unique<QProcess>()), m_program(defaultProgram())
{
}

RouteSetupTool::~RouteSetupTool()
{
    m_process->close();
}

void RouteSetupTool::setProgram(const QString &program, const QStringList &arguments)
{
    m_program = program;
    m_arguments = arguments;
}

void RouteSetupTool::start()
{
    // QProcess does not start again while its program runs, and close() kills that program first.
    if (m_process->isOpen())
        m_process->close();
    m_process->start(m_program, m_arguments, QIODevice::ReadWrite);
}

bool RouteSetupTool::isRunning() const
{
    return m_process->state() != QProcess::NotRunning;
}

qint64 RouteSetupTool::processId() const
{
    return m_process->processId();
}
