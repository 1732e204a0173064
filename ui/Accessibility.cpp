// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Accessibility.h"

#include "ui/Announcer.h"
#include "ui/Label.h"
#include "ui/Picture.h"
#include "ui/Unit1.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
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

const QString PictureName = QStringLiteral("Weihnachtsmann");
const QString CardName = QStringLiteral("Grußkarte");

// Text that can be read but not changed: no caret, no selection, one run of attributes.
class ReadOnlyText : public QAccessibleTextInterface
{
public:
    virtual QString spoken() const = 0;

    void selection(int, int *startOffset, int *endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override
    {
        return spoken().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(spoken().size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int *startOffset, int *endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }
};

// Something drawn on the window surface: it has no widget, so the window is its parent.
class SurfaceAccessible : public QAccessibleInterface
{
public:
    explicit SurfaceAccessible(TForm1 &form) : m_form(form) {}

    virtual bool shown() const = 0;
    virtual QRect area() const = 0; // in client pixels

    bool isValid() const override { return true; }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_form.windowHandle(); }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(&m_form); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override { return {m_form.mapToGlobal(area().topLeft()), area().size()}; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.invisible = !shown();
        return state;
    }

protected:
    TForm1 &m_form;
};

// The eight stacked pictures are one picture to a screen reader: Santa, whichever pose
// he is in. It is gone while the strokes are replayed on the bare window.
class PictureAccessible final : public SurfaceAccessible
{
public:
    using SurfaceAccessible::SurfaceAccessible;

    bool shown() const override
    {
        const Picture *pictures[] = {m_form.Image1, m_form.Image2, m_form.Image3, m_form.Image4,
                                     m_form.Image5, m_form.Image6, m_form.Image7, m_form.Image8};
        return std::any_of(std::begin(pictures), std::end(pictures),
                           [](const Picture *picture) { return picture && picture->isVisible(); });
    }
    QRect area() const override { return m_form.Image1 ? m_form.Image1->rect() : QRect(); }
    QAccessible::Role role() const override { return QAccessible::Graphic; }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name && shown() ? PictureName : QString();
    }
};

// A label of the window, looked up whenever it is asked about: the window may be asked
// about before it has built its labels.
class LabelAccessible final : public SurfaceAccessible, public ReadOnlyText
{
public:
    using Member = Label *TForm1::*;

    LabelAccessible(TForm1 &form, Member label, Member labelled = nullptr)
        : SurfaceAccessible(form), m_label(label), m_labelled(labelled)
    {
    }

    const Label *label() const { return m_form.*m_label; }

    bool shown() const override { return label() && label()->isVisible(); }
    QRect area() const override { return label() ? label()->rect() : QRect(); }
    QString spoken() const override { return shown() ? label()->spokenText() : QString(); }

    QAccessible::Role role() const override { return QAccessible::StaticText; }
    QAccessible::State state() const override
    {
        QAccessible::State state = SurfaceAccessible::state();
        state.readOnly = true;
        return state;
    }
    // Both bases name a text(): the interface's by its kind, the text's by its offsets.
    using ReadOnlyText::text;
    QString text(QAccessible::Text t) const override { return t == QAccessible::Name ? spoken() : QString(); }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::TextInterface ? static_cast<QAccessibleTextInterface *>(this) : nullptr;
    }

    // "Restzeit:" names the countdown beside it.
    QList<QPair<QAccessibleInterface *, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override;

private:
    Member m_label;
    Member m_labelled;
};

// The window's children, top to bottom and left to right, by the members of TForm1 they stand
// for. The controls speak through Qt's own interfaces, the card through CardAccessible; the
// picture and the labels are drawn on the surface and get theirs here.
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

    QAccessibleInterface *labelOf(LabelAccessible::Member label) const
    {
        return m_form.*label ? interfaceOf(*(m_form.*label)) : nullptr;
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

QList<QPair<QAccessibleInterface *, QAccessible::Relation>>
LabelAccessible::relations(QAccessible::Relation match) const
{
    QList<QPair<QAccessibleInterface *, QAccessible::Relation>> related;
    if (!m_labelled || !(match & QAccessible::Labelled))
        return related;
    if (auto *form = dynamic_cast<FormAccessible *>(parent()))
        if (QAccessibleInterface *labelled = form->labelOf(m_labelled))
            related.append({labelled, QAccessible::Labelled});
    return related;
}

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

QAccessibleInterface *interfaceFor(const QString &className, QObject *object)
{
    if (className == QLatin1String(TForm1::staticMetaObject.className()))
        return new FormAccessible(static_cast<TForm1 *>(object));
    if (className == QLatin1String(QPlainTextEdit::staticMetaObject.className()) &&
        qobject_cast<TForm1 *>(object->parent()))
        return new CardAccessible(static_cast<QPlainTextEdit *>(object));
    return nullptr;
}

FormAccessible *formInterface(TForm1 &form)
{
    return dynamic_cast<FormAccessible *>(QAccessible::queryAccessibleInterface(&form));
}

// A screen reader hears the new text as its name and as the text replaced. What Santa says
// on the message line is also announced: a screen reader does not speak a label without the
// focus.
void tellSpoken(TForm1 &form, const Label &label, const QString &before)
{
    if (!Announcer::listening())
        return;
    FormAccessible *window = formInterface(form);
    QAccessibleInterface *labelInterface = window ? window->interfaceOf(label) : nullptr;
    if (!labelInterface || labelInterface->state().invisible)
        return;
    QAccessibleEvent renamed(labelInterface, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&renamed);
    QAccessibleTextUpdateEvent replaced(labelInterface, 0, before, label.spokenText());
    QAccessible::updateAccessibility(&replaced);
    if (&label == form.Label1 && !label.spokenText().isEmpty())
        window->announce(label.spokenText());
}

// Qt tells assistive technology that a widget has the focus as it takes the focus away
// (QWidget::clearFocus, Qt 6.4 to 6.8 at least): a screen reader then moves to a button
// that has just been disabled or hidden. Such a focus event is not passed on.
QAccessible::UpdateHandler passedOn = nullptr;

void passOnTrueFocus(QAccessibleEvent *event)
{
    if (event->type() == QAccessible::Focus) {
        const auto *widget = qobject_cast<const QWidget *>(event->object());
        if (widget && !widget->isWindow() && !widget->hasFocus())
            return;
    }
    if (passedOn) {
        passedOn(event);
        return;
    }
    // Qt's own delivery runs while no handler is installed.
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(passOnTrueFocus);
}

// Names the control while it is shown; hidden, it has no name.
class NameWhileShown final : public QObject
{
    Q_OBJECT
public:
    NameWhileShown(QWidget *control, const QString &name) : QObject(control), m_name(name)
    {
        control->installEventFilter(this);
        control->setAccessibleName(name);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ShowToParent)
            static_cast<QWidget *>(watched)->setAccessibleName(m_name);
        else if (event->type() == QEvent::HideToParent)
            static_cast<QWidget *>(watched)->setAccessibleName(QString());
        return false;
    }

private:
    QString m_name;
};

} // namespace

void Accessibility::install()
{
    static const bool installed = [] {
        QAccessible::installFactory(interfaceFor);
        passedOn = QAccessible::installUpdateHandler(passOnTrueFocus);
        return true;
    }();
    Q_UNUSED(installed);
}

void Accessibility::expose(TForm1 &form)
{
    for (Label *label : {form.Label5, form.Label6, form.Label1})
        label->setSpokenListener([&form, label](const QString &before) { tellSpoken(form, *label, before); });
}

void Accessibility::forget(TForm1 &form)
{
    if (!Announcer::listening())
        return;
    if (FormAccessible *window = formInterface(form))
        window->forgetSurface();
}

void Accessibility::announce(QWidget *control, const QString &text)
{
    if (!Announcer::listening() || text.isEmpty() || !control->window()->isVisible())
        return;
    if (auto *form = qobject_cast<TForm1 *>(control->window()))
        if (FormAccessible *window = formInterface(*form))
            window->announce(text);
}

void Accessibility::nameWhileShown(QWidget *control, const QString &name)
{
    new NameWhileShown(control, name);
}

#include "Accessibility.moc"
