// A window of an application named by the first argument (its window class), shown until the process is
// ended: the other applications of the tray menu's tests.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString name = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("TrayTestWindow");
    QApplication::setApplicationName(name);
    QWidget window;
    window.setWindowTitle(name);
    window.resize(300, 200);
    window.show();
    return QApplication::exec();
}
