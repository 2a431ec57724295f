// Stands in for the route set-up tool in tests: appends a line with its process id and its
// arguments after the first to the file named by the first argument, then waits, at most a
// minute, to be closed.
#include <QCoreApplication>
#include <QFile>
#include <QThread>

int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    QFile out(QString::fromLocal8Bit(argv[1]));
    if (!out.open(QIODevice::Append | QIODevice::Text))
        return 3;
    QByteArray line = QByteArray::number(QCoreApplication::applicationPid());
    for (int i = 2; i < argc; ++i)
        line += ' ' + QByteArray(argv[i]);
    out.write(line + '\n');
    out.close();
    QThread::sleep(60);
    return 0;
}
