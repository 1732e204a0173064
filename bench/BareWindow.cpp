// SPDX-License-Identifier: GPL-3.0-or-later
// The yardstick for start-up time and memory: a plain Qt window of the program's size with
// one button and one label, in the desktop's own look, as any small Widgets program starts.

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare"));
    window.setFixedSize(502, 447);
    QLabel label(QStringLiteral("Label"), &window);
    label.move(8, 8);
    QPushButton button(QStringLiteral("Button"), &window);
    button.move(8, 384);
    window.show();
    return QApplication::exec();
}
