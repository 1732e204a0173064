// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

class QAccessibleInterface;
class QString;
class QWidget;

// Says text to assistive technology from the window, wherever the focus is. How depends on
// the Qt generation; ui/CMakeLists.txt builds the one file that fits the Qt at hand:
// - Qt 6.8 on (AnnouncerQt68.cpp): an announcement from the window.
// - On the web (AnnouncerWeb.cpp): a live region of the page, beside a mirror of the window's
//   controls in it, since Qt 6.4's platform for the web has no accessibility of its own.
// - Up to Qt 6.7 (AnnouncerStatusBar.cpp), on the desktops, made for Orca over AT-SPI:
//   there are no announcements (QAccessibleAnnouncementEvent came with 6.8). What Orca speaks
//   wherever the focus is, is a notification becoming showing, and one inside a status bar
//   without its role name. So the window's children end in an empty status bar, whose one
//   notification says what was announced last.
class Announcer
{
public:
    // For the window, whose accessible interface owns the announcer.
    static std::unique_ptr<Announcer> create(QWidget &window);

    // Whether assistive technology listens now: on the desktops once a screen reader has
    // turned Qt's accessibility on; on the web always, for the page's mirror.
    static bool listening();

    virtual ~Announcer() = default;

    // What the window's children end in, below all else; null where nothing is needed.
    virtual QAccessibleInterface *lastChild() const = 0;

    virtual void announce(const QString &text) = 0;
};
