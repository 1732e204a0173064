// An empty fixed-size window: what any Qt Widgets program of this size costs to start.

#include <QApplication>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare"));
    window.setFixedSize(502, 447);
    window.show();
    return QApplication::exec();
}
