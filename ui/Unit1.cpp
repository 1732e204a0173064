// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Unit1.h"

#include "assets/Artwork.h"
#include "assets/Colours.h"
#include "engine/Clock.h"
#include "engine/Platform.h"
#include "engine/Timer.h"
#include "ui/Accessibility.h"
#include "ui/Fonts.h"
#include "ui/Label.h"
#include "ui/Layout.h"
#include "ui/OneSize.h"
#include "ui/Picture.h"
#include "ui/WarmUp.h"
#include "ui/WindowGone.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>

#include <cmath>

TForm1 *Form1 = nullptr;

namespace {

const QString WindowCaption = QStringLiteral("Bartkringel");

// The greeting card, with its leading and trailing blanks.
const QString GreetingCard = QStringLiteral("         \n"
                                            "\n"
                                            "            Ich wünsche Euch ein \n"
                                            "       schönes Weihnachtsfest und \n"
                                            "              einen guten Rutsch\n"
                                            "                    ins neue Jahr\n"
                                            "\n"
                                            "                  Olvin Tannreuth");

constexpr int CardFontPixels = 24;
constexpr int CountdownFontPixels = 13;
constexpr int MessageFontPixels = 19;

void chainTabOrder(std::initializer_list<QWidget *> controls)
{
    QWidget *previous = nullptr;
    for (QWidget *control : controls) {
        if (previous)
            QWidget::setTabOrder(previous, control);
        previous = control;
    }
}

QFont bold(QFont font)
{
    font.setBold(true);
    return font;
}

QFont italic(QFont font)
{
    font.setItalic(true);
    return font;
}

// On Wayland the compositor alone places and activates windows: a client's requests are
// ignored there, and some of them only earn a warning.
bool platformPlacesWindows()
{
    return !Platform::isWayland();
}

} // namespace

TForm1::TForm1(Clock &clock, Trace &trace, Reporter reportFailure)
    : Spur(trace), m_clock(clock), m_surface(*this, Layout::Client, Colours::WindowGrey),
      m_dispatch(*this, clock, std::move(reportFailure))
{
    Form1 = this;
    Accessibility::install();
    setWindowTitle(WindowCaption);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(Layout::Client);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);

    createControls();
    Accessibility::expose(*this);
    connectHandlers();
    // A beat that falls while a handler runs is held and fires after it, behind the input
    // held with it: a held click on "Mal mich!" starts a phase that this beat then counts.
    // So the countdown beats while anything runs, and rests once a beat finds no phase.
    m_dispatch.setBeforeHandler([this] { Timer1->setEnabled(true); });
    m_dispatch.setAfterHandler([this] { m_surface.paintMarked(); });
    m_dispatch.guard([this] { FormCreate(); });
    m_surface.repaintAll();
    new WarmUp(*this, [this] { m_dispatch.guard([this] { Memo1.get(); }); });
}

TForm1::~TForm1()
{
    Accessibility::forget(*this);
    if (Form1 == this)
        Form1 = nullptr;
}

// Controls in creation order: pictures and labels stack on the surface in this order. The
// card, created last, follows when it is first needed (createMemo).
void TForm1::createControls()
{
    createPictures();
    createLabels();
    createButtons();
    chainTabOrder({Malmal, Lassehen, Hallo, Bewegmich, BitBtn1, BitBtn2});
    createTimers();
    m_controlsBuilt = true;
}

void TForm1::createPictures()
{
    const auto picture = [this](int number) {
        return m_surface.add<Picture>(Layout::Picture,
                                      [number](int scale) { return Artwork::frame(number, scale); });
    };
    Image8 = picture(8);
    Image7 = picture(7);
    Image6 = picture(6);
    Image5 = picture(5);
    Image2 = picture(2);
    Image3 = picture(3);
    Image4 = picture(4);
    Image1 = picture(1);
}

void TForm1::createLabels()
{
    const QFont countdown = Fonts::sansSerif(CountdownFontPixels);
    const QFont message = italic(Fonts::sansSerif(MessageFontPixels));
    Label5 = m_surface.add<Label>(Layout::Label5, Label::Style{Colours::Green, Colours::Black, countdown},
                                  QStringLiteral("Restzeit:"));
    Label6 = m_surface.add<Label>(
        Layout::Label6, Label::Style{Colours::Yellow, Colours::Black, bold(countdown)}, countdownAtStart());
    Label1 =
        m_surface.add<Label>(Layout::Label1, Label::Style{Colours::Black, Colours::Lime, message}, QString());
}

void TForm1::createButtons()
{
    Malmal = createStepButton(Layout::Malmal, QStringLiteral("Mal mich!"));
    Lassehen = createStepButton(Layout::Lassehen, QStringLiteral("Las mal Sehen!"));
    Hallo = createStepButton(Layout::Hallo, QStringLiteral("Hallo"));
    Bewegmich = createStepButton(Layout::Bewegmich, QStringLiteral("Beweg mich!"));
    BitBtn1 = createLoudspeaker(1, QStringLiteral("mit Lautsprecher"));
    BitBtn2 = createLoudspeaker(2, QStringLiteral("ohne Lautsprecher"));
}

// Step buttons start disabled and resting. The focused one is the default button, which
// Enter clicks as Space does.
QPushButton *TForm1::createStepButton(const QRect &resting, const QString &caption)
{
    auto *button = new QPushButton(caption, this);
    button->setGeometry(resting);
    button->setAutoDefault(true);
    button->setEnabled(false);
    return button;
}

// The hint is the button's accessible name while it is shown; like every hint of the window
// it never shows.
QPushButton *TForm1::createLoudspeaker(int glyph, const QString &hint)
{
    auto *button = new QPushButton(this);
    button->setGeometry(Layout::Loudspeaker);
    button->setIcon(Artwork::glyphIcon(glyph));
    button->setIconSize(Layout::GlyphSize);
    button->setAutoDefault(true);
    Accessibility::nameWhileShown(button, hint);
    return button;
}

// The card: the last child window, above every other, and the last tab stop.
QPlainTextEdit *TForm1::createMemo()
{
    auto *card = new QPlainTextEdit(this);
    card->hide();
    card->setGeometry(Layout::Memo1);
    card->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    card->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    card->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    card->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    card->setFont(italic(Fonts::handwriting(CardFontPixels)));
    QPalette palette = card->palette();
    palette.setColor(QPalette::Base, QColor(Colours::Silver));
    palette.setColor(QPalette::Text, QColor(Colours::Green));
    card->setPalette(palette);
    card->setPlainText(GreetingCard); // last, so the text is laid out once
    card->raise();
    QWidget::setTabOrder(BitBtn2, card);
    return card;
}

void TForm1::connectHandlers()
{
    const auto onClick = [this](QPushButton *button, void (TForm1::*handler)()) {
        connect(button, &QPushButton::clicked, this,
                [this, handler] { m_dispatch.run([=, this] { (this->*handler)(); }); });
    };
    onClick(Malmal, &TForm1::MalmalClick);
    onClick(Lassehen, &TForm1::LassehenClick);
    onClick(Hallo, &TForm1::HalloClick);
    onClick(Bewegmich, &TForm1::BewegmichClick);
    onClick(BitBtn1, &TForm1::BitBtn1Click);
    onClick(BitBtn2, &TForm1::BitBtn2Click);
    m_dispatch.connectTimer(Timer1, [this] { Timer1Timer(); });
    m_dispatch.connectTimer(Timer2, [this] { Timer2Timer(); });
}

// Where the window system places windows, the window opens centred and active; elsewhere
// (Wayland) it opens where the compositor puts it. Either way it keeps its one size
// (ui/OneSize.h).
void TForm1::showCentred()
{
    const bool placed = platformPlacesWindows();
    if (placed)
        centreOnScreen();
    show();
    new OneSize(*this, Layout::Client,
                placed ? OneSize::Placement::WindowSystem : OneSize::Placement::Compositor);
    if (placed) {
        activateWindow();
        if (Platform::isX11())
            new WindowGone(*this);
    }
}

// Centred by the outer window, with negative coordinates raised to 0.
void TForm1::centreOnScreen()
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QRect frame = frameGeometry();
    frame.moveCenter(screen.center());
    move(std::max(frame.left(), 0), std::max(frame.top(), 0));
}

// A window manager's frame becomes known after mapping, before the first paint: the window
// is centred again then, and never later, when a move is the user's.
bool TForm1::event(QEvent *event)
{
    const bool placed = event->type() == QEvent::Move || event->type() == QEvent::Resize;
    if (placed && !m_painted && frameGeometry().size() != size() && platformPlacesWindows())
        centreOnScreen();
    if (event->type() == QEvent::Paint)
        m_painted = true;
    // Qt tells a widget so when its window has moved to another screen.
    if (event->type() == QEvent::ScreenChangeInternal)
        m_surface.setDevicePixelRatio(devicePixelRatioF());
    return QWidget::event(event);
}

// The surface is copied in device pixels: each damaged rectangle is widened to whole device
// pixels, which at a ratio of 1 is the rectangle itself.
void TForm1::paintEvent(QPaintEvent *event)
{
    // A screen's ratio can change without a change of screen; the paint that follows shows it.
    m_surface.setDevicePixelRatio(devicePixelRatioF());
    const QImage &pixels = m_surface.pixels();
    const qreal ratio = pixels.devicePixelRatio();
    QPainter painter(this);
    const QRect client(QPoint(), Layout::Client);
    for (const QRect &rect : event->region() & client) {
        const QRect device =
            QRectF(rect.x() * ratio, rect.y() * ratio, rect.width() * ratio, rect.height() * ratio)
                .toAlignedRect()
                .intersected(pixels.rect());
        const QRectF target(device.x() / ratio, device.y() / ratio, device.width() / ratio,
                            device.height() / ratio);
        painter.drawImage(target, pixels, device);
    }
    // Only a maximised frame (ui/OneSize.h) is larger than the surface: bare grey beyond it.
    for (const QRect &rect : event->region() - client)
        painter.fillRect(rect, QColor(Colours::WindowGrey));
}

// The logical pixel the pointer is in. On a dense screen the pointer sits between logical
// pixels; rounding would put it in the next pixel half the time. The window is top-level, so
// the position in the window is its own, and unlike position() it keeps the fraction.
QPoint TForm1::pixelAt(const QPointF &position)
{
    return QPoint(int(std::floor(position.x())), int(std::floor(position.y())));
}

bool TForm1::image1TopmostAt(const QPoint &point) const
{
    return Image1->isVisible() && Image1->rect().contains(point);
}

// A left-button press on Image1 sends it every move until that button is up, even from
// outside the window; a press anywhere else sends it none until that button is up.
void TForm1::mousePressEvent(QMouseEvent *event)
{
    if (m_capture != Capture::None)
        return;
    const bool onImage1 = image1TopmostAt(pixelAt(event->scenePosition()));
    if (onImage1 && event->button() != Qt::LeftButton)
        return;
    m_capture = onImage1 ? Capture::Image1 : Capture::Elsewhere;
    m_captureButton = event->button();
}

void TForm1::mouseReleaseEvent(QMouseEvent *event)
{
    const bool toImage1 = reachesImage1(pixelAt(event->scenePosition()));
    if (event->button() == m_captureButton)
        m_capture = Capture::None;
    if (!toImage1)
        return;
    const Qt::MouseButton button = event->button();
    m_dispatch.run([=, this] { Image1MouseUp(button); });
}

void TForm1::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint point = pixelAt(event->scenePosition());
    if (!reachesImage1(point))
        return;
    const Qt::MouseButtons shift = event->buttons();
    m_dispatch.run([=, this] { Image1MouseMove(shift, point.x(), point.y()); });
}

// Image1 gets the pointer while a press on it is held, or else while it is on top under it.
bool TForm1::reachesImage1(const QPoint &point) const
{
    return m_capture == Capture::Image1 || (m_capture == Capture::None && image1TopmostAt(point));
}
