/*
 * Sets the Qt attributes, shows the main window and returns the exit code of its event loop.
 */
#include <QApplication>

#include "app/mainwindow.h"

int main(int argc, char *argv[])
{
    // High-DPI scaling takes effect only when set before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    QCoreApplication::setAttribute(Qt::AA_DisableWindowContextHelpButton);
    QApplication app(argc, argv);
    QApplication::setApplicationName(MainWindow::applicationName());

    int result = 0;
    {
        // The inner scope destroys the window while the application object is still alive.
        MainWindow window;
        window.show();
        result = QApplication::exec();
    }
    return result;
}
