#include "flow/Emphasis.h"

#include "ui/Accessibility.h"
#include "ui/Focus.h"
#include "ui/Layout.h"

#include <QPushButton>

void Raise(QPushButton *button, const QRect &resting)
{
    button->setEnabled(true);
    button->setGeometry(resting.left(), Layout::RaisedTop, resting.width() + Layout::RaisedWidening,
                        Layout::RaisedHeight);
    button->repaint();
    Accessibility::announce(button, button->text());
}

void Lower(QPushButton *button, const QRect &resting)
{
    button->setGeometry(resting.left(), Layout::RestingTop, resting.width(), Layout::RestingHeight);
    button->repaint();
    disableLeavingNoFocus(button);
}
