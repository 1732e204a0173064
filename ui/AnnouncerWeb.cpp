// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Announcer.h"

#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QtCore/private/qstdweb_p.h>

#include <emscripten/val.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using emscripten::val;

// The page's elements (web/index.html): a live region, and a layer over the canvas.
val pageElement(const char *id)
{
    return val::global("document").call<val>("getElementById", std::string(id));
}

val text(const QString &text)
{
    return val(text.toStdString());
}

std::string percent(int part, int whole)
{
    return std::to_string(whole > 0 ? 100.0 * part / whole : 0.0) + '%';
}

// One accessible child of the window as an element of the page: a button a screen reader can
// press, a picture with its name, or a text.
class Element
{
public:
    Element(val &layer, QAccessible::Role role, std::function<void()> press)
        : m_role(role),
          m_element(val::global("document").call<val>("createElement", std::string(tagOf(role))))
    {
        if (role == QAccessible::Graphic)
            m_element.call<void>("setAttribute", std::string("role"), std::string("img"));
        if (role == QAccessible::Button) {
            // Out of the page's tab order: the keyboard moves between Qt's own buttons.
            m_element.set("tabIndex", -1);
            m_press = std::make_unique<qstdweb::EventCallback>(m_element, "click", [press](val) { press(); });
        }
        layer.call<void>("appendChild", m_element);
    }

    ~Element() { m_element.call<void>("remove"); }
    Element(const Element &) = delete;
    Element &operator=(const Element &) = delete;

    QAccessible::Role role() const { return m_role; }

    // Only what changed is written: the page is told of every repaint.
    void show(const QString &name, bool hidden, bool disabled, const QRect &place, const QRect &window)
    {
        if (name != m_name) {
            m_name = name;
            if (m_role == QAccessible::Graphic)
                m_element.call<void>("setAttribute", std::string("aria-label"), text(name));
            else
                m_element.set("textContent", text(name));
        }
        if (hidden != m_hidden) {
            m_hidden = hidden;
            m_element.set("hidden", hidden);
        }
        if (disabled != m_disabled && m_role == QAccessible::Button) {
            m_disabled = disabled;
            m_element.set("disabled", disabled);
        }
        if (place != m_place) {
            m_place = place;
            val style = m_element["style"];
            style.set("left", percent(place.x() - window.x(), window.width()));
            style.set("top", percent(place.y() - window.y(), window.height()));
            style.set("width", percent(place.width(), window.width()));
            style.set("height", percent(place.height(), window.height()));
        }
    }

private:
    static const char *tagOf(QAccessible::Role role)
    {
        return role == QAccessible::Button ? "button" : "div";
    }

    QAccessible::Role m_role;
    val m_element;
    std::unique_ptr<qstdweb::EventCallback> m_press;
    QString m_name;
    bool m_hidden = false;
    bool m_disabled = false;
    QRect m_place;
};

// What a browser's screen reader reads: Qt 6.4's platform for the web tells it nothing, so the
// window's accessible children are mirrored into the page, in their reading order, each at its
// place over the canvas (a finger exploring the screen finds them there), and what is
// announced goes to a live region. The mirror follows the window as it is painted, shown,
// enabled and focused, once per turn of the event loop.
class PageAnnouncer final : public Announcer, public QObject
{
public:
    explicit PageAnnouncer(QWidget &window)
        : m_window(window), m_layer(pageElement("santa-controls")), m_said(pageElement("santa-says"))
    {
        m_refresh.setSingleShot(true);
        m_refresh.setInterval(0);
        QObject::connect(&m_refresh, &QTimer::timeout, [this] { refresh(); });
        if (!m_layer.isNull()) {
            qApp->installEventFilter(this);
            m_refresh.start();
        }
    }

    QAccessibleInterface *lastChild() const override { return nullptr; }

    // The same words twice in a row are still a change: the region alternates a trailing
    // no-break space.
    void announce(const QString &words) override
    {
        if (m_said.isNull())
            return;
        m_alternate = !m_alternate;
        m_said.set("textContent", text(m_alternate ? words : words + QChar(0x00a0)));
        m_refresh.start();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Paint:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::EnabledChange:
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            if (auto *widget = qobject_cast<QWidget *>(watched); widget && widget->window() == &m_window)
                m_refresh.start();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void refresh()
    {
        QAccessibleInterface *window = QAccessible::queryAccessibleInterface(&m_window);
        if (!window)
            return;
        const QRect frame = window->rect();
        const int count = window->childCount();
        m_elements.resize(std::size_t(std::max(count, 0)));
        for (int index = 0; index < count; ++index) {
            QAccessibleInterface *child = window->child(index);
            std::unique_ptr<Element> &element = m_elements[std::size_t(index)];
            if (!child) {
                element.reset();
                continue;
            }
            const QAccessible::Role role =
                child->role() == QAccessible::Button || child->role() == QAccessible::Graphic
                    ? child->role()
                    : QAccessible::StaticText;
            if (!element || element->role() != role)
                element = std::make_unique<Element>(m_layer, role, [this, index] { press(index); });
            const QAccessible::State state = child->state();
            element->show(child->text(QAccessible::Name), state.invisible, state.disabled, child->rect(),
                          frame);
        }
    }

    // As a screen reader presses a button: through its accessible action, which clicks it.
    // The page's click may come while a handler waits; the press is taken up by the event loop.
    void press(int index)
    {
        QMetaObject::invokeMethod(
            this,
            [this, index] {
                QAccessibleInterface *window = QAccessible::queryAccessibleInterface(&m_window);
                QAccessibleInterface *child = window ? window->child(index) : nullptr;
                if (QAccessibleActionInterface *action = child ? child->actionInterface() : nullptr)
                    action->doAction(QAccessibleActionInterface::pressAction());
            },
            Qt::QueuedConnection);
    }

    QWidget &m_window;
    val m_layer;
    val m_said;
    QTimer m_refresh;
    std::vector<std::unique_ptr<Element>> m_elements;
    bool m_alternate = false;
};

} // namespace

std::unique_ptr<Announcer> Announcer::create(QWidget &window)
{
    return std::make_unique<PageAnnouncer>(window);
}

bool Announcer::listening()
{
    return true;
}
