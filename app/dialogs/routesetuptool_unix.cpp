#include "app/dialogs/routesetuptool.h"

// TwinCAT's route manager exists only on Windows. The same path is kept so that the station
// behaves alike: here the start fails, quietly, as it does on a Windows machine without
// TwinCAT.
QString RouteSetupTool::defaultProgram()
{
    return QStringLiteral("C:/TwinCAT/3.1/System/TcAmsRemoteMgr.exe");
}
