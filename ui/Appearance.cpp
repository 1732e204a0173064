#include "ui/Appearance.h"

#include "ui/Colours.h"
#include "ui/Fonts.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>

namespace {

constexpr int ControlFontPixels = 11; // "MS Sans Serif" at 8 points

QPalette windowPalette()
{
    QPalette palette(QColor(Colours::Silver), QColor(Colours::WindowGrey));
    palette.setColor(QPalette::WindowText, QColor(Colours::Black));
    palette.setColor(QPalette::ButtonText, QColor(Colours::Black));
    palette.setColor(QPalette::Base, QColor(Colours::White));
    palette.setColor(QPalette::Text, QColor(Colours::Black));
    palette.setColor(QPalette::Light, QColor(Colours::White));
    palette.setColor(QPalette::Midlight, QColor(Colours::Silver));
    palette.setColor(QPalette::Dark, QColor(Colours::DarkGrey));
    palette.setColor(QPalette::Shadow, QColor(Colours::Black));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(Colours::DarkGrey));
    // No control of the window is drawn with it; a title bar drawn by Qt itself (Wayland)
    // writes an inactive window's title with it, on Window.
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(Colours::White));
    return palette;
}

} // namespace

void applyAppearance()
{
    Fonts::load();
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Windows")));
    QApplication::setPalette(windowPalette());
    QApplication::setFont(Fonts::sansSerif(ControlFontPixels));
}
