// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/WebPage.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QtGui/private/qhighdpiscaling_p.h>
#include <qpa/qplatformscreen.h>

namespace {

// Qt 6.4 for the web takes a screen's factor at any time (the private setter re-reads the
// screen's geometry); the full-screen window is then given the screen's new logical size.
void fit(QScreen &screen, QWidget &window, QSize logical)
{
    const QRect canvas = screen.handle()->geometry();
    if (canvas.isEmpty())
        return;
    const qreal factor = WebPage::fitFactor(canvas.size(), logical);
    if (!qFuzzyCompare(QHighDpiScaling::factor(&screen), factor))
        QHighDpiScaling::setScreenFactor(&screen, factor);
    window.setGeometry(screen.geometry());
    window.update();
}

} // namespace

void WebPage::show(QWidget &window, QSize logical)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    fit(*screen, window, logical);
    // Full screen, the window has no title bar: Qt's for the web would draw one on the canvas.
    window.showFullScreen();
    QObject::connect(screen, &QScreen::geometryChanged, &window,
                     [screen, &window, logical] { fit(*screen, window, logical); });
    // The page's mirror for screen readers comes with the window's accessible interface.
    QAccessible::queryAccessibleInterface(&window);
}
