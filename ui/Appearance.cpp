// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Appearance.h"

#include "assets/Colours.h"
#include "ui/ButtonStyle.h"
#include "ui/Fonts.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>

namespace {

constexpr int ControlFontPixels = 11; // "MS Sans Serif" at 8 points

QPalette windowPalette()
{
    QPalette palette{QColor(Colours::Silver), QColor(Colours::WindowGrey)};
    palette.setColor(QPalette::WindowText, QColor(Colours::Black));
    palette.setColor(QPalette::ButtonText, QColor(Colours::Black));
    palette.setColor(QPalette::Base, QColor(Colours::White));
    palette.setColor(QPalette::Text, QColor(Colours::Black));
    palette.setColor(QPalette::Light, QColor(Colours::White));
    palette.setColor(QPalette::Midlight, QColor(Colours::Silver));
    palette.setColor(QPalette::Dark, QColor(Colours::DarkGrey));
    palette.setColor(QPalette::Shadow, QColor(Colours::Black));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(Colours::DarkGrey));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(Colours::DarkGrey));
    return palette;
}

// A title bar drawn by Qt itself (Wayland) takes the application's palette, and writes an
// inactive window's title in the disabled WindowText, which would be grey on grey.
QPalette titleBarPalette()
{
    QPalette palette = windowPalette();
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(Colours::White));
    return palette;
}

} // namespace

void applyAppearance()
{
    Fonts::load();
    QApplication::setStyle(new ButtonStyle(QStyleFactory::create(QStringLiteral("Windows"))));
    QApplication::setPalette(titleBarPalette());
    QApplication::setPalette(windowPalette(), "QWidget"); // the window and its controls
    QApplication::setFont(Fonts::sansSerif(ControlFontPixels));
}
