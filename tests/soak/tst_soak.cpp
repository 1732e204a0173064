// SPDX-License-Identifier: GPL-3.0-or-later
// A child and a desktop at random: a long seeded stream of clicks, double-clicks, drags,
// keys, wheel turns, close requests and time passing, fed to the window on the virtual
// clock, some of it while Santa moves. After every event the program's rules are checked.
//
// BARTKRINGEL_SOAK_SEED and BARTKRINGEL_SOAK_EVENTS choose another run. A failure names the
// seed and the event, and the command that repeats it.

#include "drawing/Trace.h"
#include "engine/Timer.h"
#include "support/FormFixture.h"
#include "support/PhaseTimings.h"
#include "ui/Label.h"
#include "ui/Layout.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>

#include <optional>
#include <random>

namespace {

constexpr quint64 DefaultSeed = 20261215;
constexpr qint64 DefaultEvents = 100000;

// How often input arrives while a sequence pauses: about once a talk.
constexpr double InputPerPause = 0.02;

// An input event as sent, told apart by its timestamp; a close request has none.
struct Sent {
    QEvent::Type type;
    quint64 stamp;
    bool operator==(const Sent &) const = default;
};

bool isInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Close:
        return true;
    default:
        return false;
    }
}

// Watches what the window itself receives, after the dispatch has held or passed it.
class Arrivals : public QObject
{
    Q_OBJECT
public:
    explicit Arrivals(TForm1 &form) : m_form(form) { form.windowHandle()->installEventFilter(this); }

    QList<Sent> received;
    QString violation;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (!isInput(event->type()))
            return false;
        const auto *input = dynamic_cast<const QInputEvent *>(event);
        received << Sent{event->type(), input ? input->timestamp() : 0};
        if (m_form.dispatch().isBusy() && violation.isEmpty())
            violation = QStringLiteral("input reached the window while a handler ran");
        return false;
    }

private:
    TForm1 &m_form;
};

QRect raised(const QRect &resting)
{
    return {resting.left(), Layout::RaisedTop, resting.width() + Layout::RaisedWidening,
            Layout::RaisedHeight};
}

class Soak
{
public:
    Soak(quint64 seed) : m_random(seed) { start(); }

    // One thing a child or the desktop does, and all that follows from it.
    QString step()
    {
        act(/*duringSequence=*/false);
        settle();
        if (m_closed && chance(0.5)) {
            // Input the window system had already queued behind the close.
            lateInput();
            settle();
        }
        return check();
    }

    QString summary() const
    {
        return QStringLiteral("%1 input events, %2 of them while Santa moved, %3 pauses, %4 closes, "
                              "%5 of them with input held before them")
            .arg(m_sent)
            .arg(m_sentDuringSequences)
            .arg(m_pauses)
            .arg(m_closes)
            .arg(m_closesDroppingInput);
    }

private:
    void start()
    {
        m_arrivals.reset();
        m_fixture = std::make_unique<FormFixture>();
        m_arrivals = std::make_unique<Arrivals>(*m_fixture->form);
        m_expected.clear();
        m_receivedAtClose.reset();
        m_closed = false;
        m_fixture->clock.setOnPause([this](int) { onPause(); });
    }

    TForm1 &form() { return *m_fixture->form; }
    QWindow *window() { return form().windowHandle(); }

    void onPause()
    {
        ++m_pauses;
        if (!form().isVisible() && m_afterClose.isEmpty())
            m_afterClose = QStringLiteral("a sequence ran after the window had closed");
        if (chance(InputPerPause)) {
            ++m_sentDuringSequences;
            act(/*duringSequence=*/true);
        }
    }

    bool chance(double p) { return std::bernoulli_distribution(p)(m_random); }
    int uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }
    template <class T> const T &pick(const QList<T> &items)
    {
        return items[uniform(0, int(items.size()) - 1)];
    }

    // A spot a child aims at: a control, or anywhere in the window.
    QPoint spot()
    {
        static const QList<QRect> controls{Layout::Picture,
                                           raised(Layout::Hallo),
                                           raised(Layout::Malmal),
                                           raised(Layout::Lassehen),
                                           raised(Layout::Bewegmich),
                                           Layout::Malmal,
                                           Layout::Lassehen,
                                           Layout::Loudspeaker,
                                           Layout::Label5,
                                           Layout::Label6,
                                           Layout::Label1};
        if (chance(0.6))
            return pick(controls).center();
        return {uniform(0, Layout::Client.width() - 1), uniform(0, Layout::Client.height() - 1)};
    }

    quint64 stamp() { return ++m_stamp; }

    void mouse(QEvent::Type type, const QPoint &point, Qt::MouseButton button, Qt::MouseButtons buttons,
               bool createdDoubleClick = false)
    {
        const quint64 id = stamp();
        m_expected << Sent{type, id};
        ++m_sent;
        sendMouse(window(), type, point, button, buttons, id, createdDoubleClick);
    }

    void click(const QPoint &point, Qt::MouseButton button)
    {
        mouse(QEvent::MouseButtonPress, point, button, button);
        mouse(QEvent::MouseButtonRelease, point, button, Qt::NoButton);
    }

    void doubleClick(const QPoint &point)
    {
        click(point, Qt::LeftButton);
        mouse(QEvent::MouseButtonPress, point, Qt::LeftButton, Qt::LeftButton, true);
        mouse(QEvent::MouseButtonDblClick, point, Qt::LeftButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, point, Qt::LeftButton, Qt::NoButton);
    }

    // A drag that may leave the window on any side.
    void drag(bool duringSequence)
    {
        const Qt::MouseButton button = chance(0.8) ? Qt::LeftButton : Qt::RightButton;
        QPoint point = chance(0.7) ? QPoint(uniform(0, 499), uniform(0, 374)) : spot();
        mouse(QEvent::MouseButtonPress, point, button, button);
        for (int i = uniform(1, 12); i > 0; --i) {
            point += QPoint(uniform(-60, 60), uniform(-60, 60));
            mouse(QEvent::MouseMove, point, Qt::NoButton, button);
            if (!duringSequence && chance(0.1))
                passTime(); // the button held at rest
            if (chance(0.005))
                requestClose(); // with the button still held
        }
        mouse(QEvent::MouseButtonRelease, point, button, Qt::NoButton);
    }

    void key()
    {
        static const QList<std::pair<int, QString>> keys{
            {Qt::Key_Return, "\r"}, {Qt::Key_Space, " "}, {Qt::Key_Tab, "\t"}, {Qt::Key_Escape, "\x1b"},
            {Qt::Key_A, "a"},       {Qt::Key_M, "m"},     {Qt::Key_Left, {}},  {Qt::Key_F4, {}}};
        static const QList<Qt::KeyboardModifiers> modifiers{Qt::NoModifier,      Qt::NoModifier,
                                                            Qt::NoModifier,      Qt::ShiftModifier,
                                                            Qt::ControlModifier, Qt::AltModifier};
        const auto &[code, text] = pick(keys);
        const Qt::KeyboardModifiers held = pick(modifiers);
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent event(type, code, held, text);
            event.setTimestamp(stamp());
            m_expected << Sent{type, event.timestamp()};
            ++m_sent;
            QGuiApplication::sendEvent(window(), &event);
        }
    }

    void wheel()
    {
        const QPoint point = spot();
        QWheelEvent event(point, window()->mapToGlobal(point), {}, QPoint(0, chance(0.5) ? 120 : -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        event.setTimestamp(stamp());
        m_expected << Sent{QEvent::Wheel, event.timestamp()};
        ++m_sent;
        QGuiApplication::sendEvent(window(), &event);
    }

    void requestClose()
    {
        if (m_closed)
            return;
        ++m_closes;
        if (!m_receivedAtClose) {
            m_receivedAtClose = m_arrivals->received;
            m_closesDroppingInput += m_receivedAtClose->size() < m_expected.size();
        }
        m_expected << Sent{QEvent::Close, 0};
        ++m_sent;
        m_fixture->requestClose();
        m_closed = !form().isVisible();
    }

    // Time passes in steps from a millisecond to a minute, more often short than long.
    void passTime()
    {
        const double exponent = std::uniform_real_distribution<double>(0, 4.78)(m_random); // up to 60,000 ms
        m_fixture->clock.advance(int(std::pow(10.0, exponent)));
    }

    void lateInput()
    {
        click(spot(), Qt::LeftButton);
        if (chance(0.5))
            key();
    }

    void act(bool duringSequence)
    {
        if (m_closed)
            return;
        const int roll = uniform(0, 999);
        if (roll < (duringSequence ? 50 : 5))
            requestClose();
        else if (roll < 200)
            click(spot(), Qt::LeftButton);
        else if (roll < 240)
            doubleClick(spot());
        else if (roll < 270)
            click(spot(), chance(0.5) ? Qt::RightButton : Qt::MiddleButton);
        else if (roll < 420)
            drag(duringSequence);
        else if (roll < 520)
            mouse(QEvent::MouseMove, spot(), Qt::NoButton, Qt::NoButton);
        else if (roll < 620)
            key();
        else if (roll < 660)
            wheel();
        else if (!duringSequence)
            passTime();
        if (!form().isVisible())
            m_closed = true;
    }

    // Lets everything held be delivered, and whatever that starts run to its end.
    void settle()
    {
        for (int i = 0; i < 100 && m_arrivals->received.size() < m_expected.size() && form().isVisible(); ++i)
            QCoreApplication::processEvents();
        if (!form().isVisible())
            m_closed = true;
    }

    QString check()
    {
        if (!m_arrivals->violation.isEmpty())
            return m_arrivals->violation;
        if (!m_afterClose.isEmpty())
            return m_afterClose;
        if (m_closed)
            return checkClosed();
        if (m_arrivals->received.contains(Sent{QEvent::Close, 0}))
            return QStringLiteral("a close request reached the window and it stayed");
        if (m_arrivals->received != m_expected)
            return QStringLiteral("input was lost, doubled or reordered: %1 sent, %2 received")
                .arg(m_expected.size())
                .arg(m_arrivals->received.size());
        return checkWindow();
    }

    // A close ends the program when the running sequence ends: the window has gone, the
    // input that had reached it before the close request arrived in order, and what was
    // still held then, or came after, was dropped. Then the program is started again.
    QString checkClosed()
    {
        const QList<Sent> &received = m_arrivals->received;
        if (received.isEmpty() || received.last().type != QEvent::Close)
            return QStringLiteral("input arrived after the window had closed");
        if (*m_receivedAtClose != m_expected.mid(0, m_receivedAtClose->size()))
            return QStringLiteral("the input before the close did not arrive in order");
        if (received != *m_receivedAtClose + QList<Sent>{Sent{QEvent::Close, 0}})
            return QStringLiteral("input held before the close request was delivered");
        start();
        return {};
    }

    QString checkWindow()
    {
        TForm1 &f = form();
        if (f.dispatch().isBusy())
            return QStringLiteral("a handler is still running");
        const QList<std::pair<QPushButton *, QRect>> steps{{f.Hallo, Layout::Hallo},
                                                           {f.Malmal, Layout::Malmal},
                                                           {f.Lassehen, Layout::Lassehen},
                                                           {f.Bewegmich, Layout::Bewegmich}};
        int enabled = 0;
        for (const auto &[button, resting] : steps) {
            const QRect expected = button->isEnabled() ? raised(resting) : resting;
            if (button->geometry() != expected || !button->isVisible())
                return QStringLiteral("%1 is %2 but not drawn so")
                    .arg(button->text(), button->isEnabled() ? "enabled" : "disabled");
            enabled += button->isEnabled();
        }
        if (enabled == 0)
            return QStringLiteral("no step button is offered");
        if (f.Hallo->isEnabled() && enabled > 1)
            return QStringLiteral("\"Hallo\" is offered together with a later step");
        if (f.BitBtn1->isVisible() == f.BitBtn2->isVisible())
            return QStringLiteral("not exactly one loudspeaker is shown");
        for (QPushButton *button : {f.Hallo, f.Malmal, f.Lassehen, f.Bewegmich, f.BitBtn1, f.BitBtn2})
            if (button->isDown())
                return QStringLiteral("a button is left pressed in");
        if (f.Restzeit < 0 || f.Restzeit > PhaseTimings::Seconds)
            return QStringLiteral("Restzeit is %1").arg(f.Restzeit);
        bool number = false;
        const int shown = f.Label6->caption().toInt(&number);
        if (!number || shown < 0 || shown > PhaseTimings::Seconds)
            return QStringLiteral("the countdown shows \"%1\"").arg(f.Label6->caption());
        if (f.Malphase != f.Timer2->isEnabled())
            return QStringLiteral("the sampler runs outside a phase or rests in one");
        if (f.Spur.Zaehler < 0 || f.Spur.Zaehler > TraceSlots)
            return QStringLiteral("Zaehler is %1").arg(f.Spur.Zaehler);
        return {};
    }

    std::mt19937_64 m_random;
    std::unique_ptr<FormFixture> m_fixture;
    std::unique_ptr<Arrivals> m_arrivals;
    QList<Sent> m_expected;
    std::optional<QList<Sent>> m_receivedAtClose; // what had reached the window at the first close request
    QString m_afterClose;
    bool m_closed = false;
    quint64 m_stamp = 0;
    qint64 m_sent = 0;
    qint64 m_sentDuringSequences = 0;
    qint64 m_pauses = 0;
    qint64 m_closes = 0;
    qint64 m_closesDroppingInput = 0;
};

qint64 setting(const char *name, qint64 fallback)
{
    bool ok = false;
    const qint64 value = qEnvironmentVariable(name).toLongLong(&ok);
    return ok ? value : fallback;
}

} // namespace

class SoakTest : public QObject
{
    Q_OBJECT

private slots:
    void randomInput();
};

void SoakTest::randomInput()
{
    const auto seed = quint64(setting("BARTKRINGEL_SOAK_SEED", qint64(DefaultSeed)));
    const qint64 events = setting("BARTKRINGEL_SOAK_EVENTS", DefaultEvents);
    Soak soak(seed);
    for (qint64 i = 0; i < events; ++i) {
        const QString failure = soak.step();
        if (!failure.isEmpty()) {
            const QString repeat =
                QStringLiteral("%1 (seed %2, event %3; repeat with BARTKRINGEL_SOAK_SEED=%2 "
                               "BARTKRINGEL_SOAK_EVENTS=%4 %5)")
                    .arg(failure)
                    .arg(seed)
                    .arg(i)
                    .arg(i + 1)
                    .arg(QCoreApplication::applicationFilePath());
            QFAIL(qPrintable(repeat));
        }
    }
    qInfo("seed %llu, %lld events: %s", seed, events, qPrintable(soak.summary()));
}

QTEST_MAIN(SoakTest)
#include "tst_soak.moc"
