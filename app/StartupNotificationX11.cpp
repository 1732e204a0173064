// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/StartupNotificationX11.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {

// The message travels in client messages of this many bytes each.
constexpr int PieceBytes = 20;

xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, false, static_cast<uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return result;
}

// A value as the protocol wants it: as it is, or where it holds a space, a quote or a
// backslash, in double quotes with '"' and '\' escaped.
QByteArray quoted(const QByteArray &value)
{
    if (!value.contains(' ') && !value.contains('"') && !value.contains('\\'))
        return value;
    QByteArray result = "\"";
    for (const char c : value) {
        if (c == '"' || c == '\\')
            result += '\\';
        result += c;
    }
    return result + '"';
}

} // namespace

QList<QByteArray> removeMessagePieces(const QByteArray &id)
{
    const QByteArray message = "remove: ID=" + quoted(id) + '\0';
    QList<QByteArray> pieces;
    for (qsizetype from = 0; from < message.size(); from += PieceBytes)
        pieces.append(message.mid(from, PieceBytes).leftJustified(PieceBytes, '\0'));
    return pieces;
}

void endStartupSequence(const QByteArray &id)
{
    if (id.isEmpty())
        return;
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return;
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen)
        return;
    const xcb_atom_t begin = atom(connection, "_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = atom(connection, "_NET_STARTUP_INFO");
    if (begin == XCB_ATOM_NONE || more == XCB_ATOM_NONE)
        return;

    // The messages name a window of the sender's own, made for them and never mapped.
    const xcb_window_t source = xcb_generate_id(connection);
    const uint32_t overrideRedirect = 1;
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, source, screen->root, -100, -100, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT,
                      &overrideRedirect);

    const QList<QByteArray> pieces = removeMessagePieces(id);
    for (qsizetype sent = 0; sent < pieces.size(); ++sent) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 8;
        event.window = source;
        event.type = sent == 0 ? begin : more;
        std::memcpy(event.data.data8, pieces.at(sent).constData(), PieceBytes);
        xcb_send_event(connection, false, screen->root, XCB_EVENT_MASK_PROPERTY_CHANGE,
                       reinterpret_cast<const char *>(&event));
    }
    xcb_destroy_window(connection, source);
    // Before this start ends: its last requests could be lost otherwise.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}
