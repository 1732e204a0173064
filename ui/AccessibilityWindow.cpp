// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/AccessibilityWindow.h"

#include "ui/AccessibilitySurface.h"
#include "ui/Announcer.h"
#include "ui/Label.h"
#include "ui/Unit1.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>
#include <array>
#include <iterator>
#include <memory>
#include <utility>
#include <variant>
#include <vector>

namespace {

using Accessibility::LabelAccessible;
using Accessibility::PictureAccessible;
using Accessibility::ReadOnlyText;

const QString CardName = QStringLiteral("Grußkarte");

// The window's children, top to bottom and left to right, by the members of TForm1 they stand
// for. The controls speak through Qt's own interfaces, the card through CardAccessible; the
// picture and the labels are drawn on the surface and get theirs (AccessibilitySurface.h) here.
// clang-format off
// Graphic "Weihnachtsmann": Image1 to Image8, one picture.
struct Santa {};
// EditableText "Grußkarte", built after the other controls.
struct Card { Deferred<QPlainTextEdit> TForm1::*card; };
// Button, named by its caption, or by its hint while shown.
using Button = QPushButton *TForm1::*;
// A label: StaticText, named by the whole text it shows.
struct Caption {
    LabelAccessible::Member label;
    LabelAccessible::Member labels = nullptr; // the label it names
};
using Field = std::variant<Santa, Card, Button, Caption>;

const Field ReadingOrder[] = {
    Santa{},
    Card{&TForm1::Memo1},
    Button{&TForm1::Hallo},
    Button{&TForm1::Malmal},
    Caption{&TForm1::Label5, &TForm1::Label6}, // "Restzeit:", beside the countdown
    Caption{&TForm1::Label6},                  // the countdown
    Button{&TForm1::Lassehen},
    Button{&TForm1::Bewegmich},
    Button{&TForm1::BitBtn1},                  // the loudspeaker
    Button{&TForm1::BitBtn2},                  // the crossed-out loudspeaker
    Caption{&TForm1::Label1},                  // the message line
};
// clang-format on
constexpr std::size_t FieldCount = std::size(ReadingOrder);

template <class... Cases> struct Overloaded : Cases... {
    using Cases::operator()...;
};
// Spelt out for clang 14 (the web's compiler), which does not deduce an aggregate's
// arguments from its initialiser.
template <class... Cases> Overloaded(Cases...) -> Overloaded<Cases...>;

// The window: a frame whose children are its controls and the pictures and labels on its
// surface, in reading order; the announcer's last.
class FormAccessible final : public QAccessibleWidget
{
public:
    explicit FormAccessible(TForm1 *form) : QAccessibleWidget(form, QAccessible::Window), m_form(*form)
    {
        for (std::size_t field = 0; field < FieldCount; ++field)
            m_surface[field] = std::visit(
                Overloaded{
                    [&](Santa) -> QAccessibleInterface * { return add(new PictureAccessible(m_form)); },
                    [&](const Caption &caption) -> QAccessibleInterface * {
                        return add(new LabelAccessible(m_form, caption.label, caption.labels));
                    },
                    [](const auto &) -> QAccessibleInterface * { return nullptr; },
                },
                ReadingOrder[field]);
        m_announcer = Announcer::create(m_form);
    }

    ~FormAccessible() override { forgetSurface(); }

    // The labels and pictures go before the window does.
    void forgetSurface()
    {
        for (QAccessible::Id id : std::exchange(m_surfaceIds, {}))
            QAccessible::deleteAccessibleInterface(id);
        m_surface = {};
        m_announcer.reset();
    }

    // Said to assistive technology wherever the focus is; nothing changes on screen.
    void announce(const QString &text)
    {
        if (m_announcer)
            m_announcer->announce(text);
    }

    QAccessibleInterface *interfaceOf(const Label &label) const
    {
        for (std::size_t field = 0; field < FieldCount; ++field)
            if (m_surface[field] && std::holds_alternative<Caption>(ReadingOrder[field]) &&
                static_cast<LabelAccessible *>(m_surface[field])->label() == &label)
                return m_surface[field];
        return nullptr;
    }

    int childCount() const override { return int(children().size()); }
    QAccessibleInterface *child(int index) const override
    {
        const std::vector<QAccessibleInterface *> all = children();
        return index >= 0 && index < int(all.size()) ? all[std::size_t(index)] : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        const std::vector<QAccessibleInterface *> all = children();
        const auto found = std::find(all.begin(), all.end(), child);
        return found == all.end() ? -1 : int(found - all.begin());
    }

    // Controls lie above the surface, and the card above the picture.
    QAccessibleInterface *childAt(int x, int y) const override
    {
        QAccessibleInterface *hit = nullptr;
        for (QAccessibleInterface *child : children()) {
            if (child->state().invisible || !child->rect().contains(x, y))
                continue;
            if (!hit || child->object())
                hit = child;
        }
        return hit;
    }

private:
    // Qt's register owns the interface from here; it is deleted through its id.
    QAccessibleInterface *add(QAccessibleInterface *surfaceInterface)
    {
        m_surfaceIds.push_back(QAccessible::registerAccessibleInterface(surfaceInterface));
        return surfaceInterface;
    }

    bool forgotten() const { return m_surfaceIds.empty(); }

    // The control a field stands for; null for what is drawn on the surface. The card is
    // built here if it is not yet.
    QWidget *controlOf(const Field &field) const
    {
        return std::visit(Overloaded{
                              [&](const Card &card) -> QWidget * { return (m_form.*card.card).get(); },
                              [&](Button button) -> QWidget * { return m_form.*button; },
                              [](const auto &) -> QWidget * { return nullptr; },
                          },
                          field);
    }

    // In ReadingOrder; controls that were added elsewhere come last. The window builds the
    // card last, above every other control: asked about while it is still building its
    // controls, it has no children yet, so that asking cannot build the card early.
    std::vector<QAccessibleInterface *> children() const
    {
        std::vector<QAccessibleInterface *> all;
        if (forgotten() || !m_form.controlsBuilt())
            return all;
        std::vector<QWidget *> placed;
        const auto control = [&](QWidget *widget) {
            if (!widget)
                return;
            placed.push_back(widget);
            if (QAccessibleInterface *widgetInterface = QAccessible::queryAccessibleInterface(widget))
                all.push_back(widgetInterface);
        };
        for (std::size_t field = 0; field < FieldCount; ++field) {
            if (m_surface[field])
                all.push_back(m_surface[field]);
            else
                control(controlOf(ReadingOrder[field]));
        }
        if (QAccessibleInterface *last = m_announcer->lastChild())
            all.push_back(last);
        for (QObject *object : m_form.children()) {
            auto *widget = qobject_cast<QWidget *>(object);
            if (widget && !widget->isWindow() &&
                std::find(placed.begin(), placed.end(), widget) == placed.end())
                control(widget);
        }
        return all;
    }

    TForm1 &m_form;
    std::vector<QAccessible::Id> m_surfaceIds;
    // Per field of ReadingOrder, the interface made here for what is drawn on the surface.
    std::array<QAccessibleInterface *, FieldCount> m_surface{};
    std::unique_ptr<Announcer> m_announcer;
};

// The greeting card says nothing while it is hidden. Typing into it cannot happen: the card
// only shows while the replay holds all input.
class CardAccessible final : public QAccessibleWidget, public ReadOnlyText
{
public:
    explicit CardAccessible(QPlainTextEdit *card) : QAccessibleWidget(card, QAccessible::EditableText) {}

    QString spoken() const override { return shown() ? card()->toPlainText() : QString(); }

    // Its viewport and scroll bars are of no use to anybody listening.
    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = true;
        state.multiLine = true;
        return state;
    }
    using ReadOnlyText::text;
    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name:
            return shown() ? CardName : QString();
        case QAccessible::Value:
            return spoken();
        default:
            return {};
        }
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

private:
    QPlainTextEdit *card() const { return static_cast<QPlainTextEdit *>(widget()); }
    bool shown() const { return card()->isVisible(); }
};

FormAccessible *formInterface(TForm1 &form)
{
    return dynamic_cast<FormAccessible *>(QAccessible::queryAccessibleInterface(&form));
}

} // namespace

QAccessibleInterface *Accessibility::windowInterfaceFor(const QString &className, QObject *object)
{
    if (className == QLatin1String(TForm1::staticMetaObject.className()))
        return new FormAccessible(static_cast<TForm1 *>(object));
    if (className == QLatin1String(QPlainTextEdit::staticMetaObject.className()) &&
        qobject_cast<TForm1 *>(object->parent()))
        return new CardAccessible(static_cast<QPlainTextEdit *>(object));
    return nullptr;
}

QAccessibleInterface *Accessibility::labelInterface(TForm1 &form, const Label *label)
{
    FormAccessible *window = formInterface(form);
    return window && label ? window->interfaceOf(*label) : nullptr;
}

void Accessibility::announceFrom(TForm1 &form, const QString &text)
{
    if (FormAccessible *window = formInterface(form))
        window->announce(text);
}

void Accessibility::forgetSurface(TForm1 &form)
{
    if (FormAccessible *window = formInterface(form))
        window->forgetSurface();
}
