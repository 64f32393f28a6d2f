/*
 * Asks the X server in two blocking round trips, first for the atom of the screen's selection
 * name, then for that selection's owner.
 */
#include "x11_compositing.h"

#include <QByteArray>
#include <QGuiApplication>

#if defined(ZQ_HAVE_XCB) && QT_CONFIG(xcb)
#include <xcb/xcb.h>

#include <cstdlib>

bool x11CompositingManagerRunning()
{
    const auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return true;
    // The screen the display name names (":0.1" is screen 1), else the first.
    int screen = 0;
    const QByteArray display = qgetenv("DISPLAY");
    // A dot before the last colon is part of the host name, so "my.host:0" stays on screen 0.
    if (const qsizetype dot = display.lastIndexOf('.'); dot > display.lastIndexOf(':'))
        screen = display.mid(dot + 1).toInt();
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screen);
    // The 0 creates the atom if it does not exist yet, so a missing manager shows as a selection
    // without an owner.
    xcb_intern_atom_reply_t *atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, quint16(name.size()), name.constData()), nullptr);
    if (!atom)
        return true;
    xcb_get_selection_owner_reply_t *owner =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr);
    const bool running = owner && owner->owner != XCB_NONE;
    // The caller must free xcb replies; free accepts the null owner of a failed request.
    std::free(owner);
    std::free(atom);
    return running;
}
#else
bool x11CompositingManagerRunning() { return true; }
#endif
