#include <QApplication>

#include "app/mainwindow.h"

int main(int argc, char *argv[])
{
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    QCoreApplication::setAttribute(Qt::AA_DisableWindowContextHelpButton);
    // The application name stays the executable's: the settings file is named after it.
    QApplication app(argc, argv);

    int result = 0;
    {
        MainWindow window;
        window.show();
        result = QApplication::exec();
    }
    return result;
}
