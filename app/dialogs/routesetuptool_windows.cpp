#include "app/dialogs/routesetuptool.h"

// TwinCAT's own route manager, where TwinCAT 3.1 installs it.
QString RouteSetupTool::defaultProgram()
{
    return QStringLiteral("C:/TwinCAT/3.1/System/TcAmsRemoteMgr.exe");
}
