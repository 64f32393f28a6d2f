/*
 * Reads the frame sizes published for a window through an X11 property and signals when that
 * property changes. The atom looked up at construction decides everything: when it is 0, no event
 * filter is installed and the reading stays empty. The signal carries no sizes, so a listener asks
 * extents() again, which waits for the X server's answer.
 */
#include "frame_extents_watch.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWidget>

#if defined(ZQ_HOST_HAVE_XCB) && QT_CONFIG(xcb)
#include <xcb/xcb.h>

#include <cstdlib>

namespace {

xcb_connection_t *x11Connection()
{
    const auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

std::uint32_t frameExtentsAtom()
{
    xcb_connection_t *connection = x11Connection();
    if (!connection)
        return 0;
    static const char kName[] = "_NET_FRAME_EXTENTS";
    // The 0 has the server create the name if it does not exist yet; the length leaves out the
    // terminating null.
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof kName - 1, kName), nullptr);
    const std::uint32_t atom = reply ? reply->atom : 0;
    std::free(reply);
    return atom;
}

std::optional<QMargins> readExtents(std::uint32_t atom, WId window)
{
    xcb_connection_t *connection = x11Connection();
    if (!connection)
        return std::nullopt;
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, xcb_window_t(window), atom, XCB_ATOM_CARDINAL, 0, 4), nullptr);
    std::optional<QMargins> extents;
    // The length was asked for in 32-bit units, so four values arrive as 16 bytes; a missing or
    // shorter property gives no result.
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) == 16) {
        // Left, right, top, bottom.
        const auto *v = static_cast<const std::uint32_t *>(xcb_get_property_value(reply));
        // QMargins takes left, top, right, bottom: 2, 3, 30, 4 becomes QMargins(2, 30, 3, 4).
        extents = QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3]));
    }
    std::free(reply);
    return extents;
}

bool isExtentsChange(void *message, std::uint32_t atom, WId window)
{
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // The top bit marks events made by SendEvent, so it is masked off before comparing.
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
        return false;
    const auto *property = static_cast<const xcb_property_notify_event_t *>(message);
    return property->atom == atom && property->window == xcb_window_t(window);
}

} // namespace
#else
namespace {
std::uint32_t frameExtentsAtom() { return 0; }
std::optional<QMargins> readExtents(std::uint32_t, WId) { return std::nullopt; }
bool isExtentsChange(void *, std::uint32_t, WId) { return false; }
} // namespace
#endif

FrameExtentsWatch::FrameExtentsWatch(QWidget *window) : QObject(window), m_window(window)
{
    m_atom = frameExtentsAtom();
    if (m_atom)
        QCoreApplication::instance()->installNativeEventFilter(this);
}

FrameExtentsWatch::~FrameExtentsWatch()
{
    if (m_atom && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

std::optional<QMargins> FrameExtentsWatch::extents() const
{
    // internalWinId() is 0 until the native window exists, whereas winId() would create it.
    if (!m_atom || !m_window || !m_window->internalWinId())
        return std::nullopt;
    return readExtents(m_atom, m_window->internalWinId());
}

bool FrameExtentsWatch::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (m_atom && eventType == "xcb_generic_event_t" && m_window && m_window->internalWinId()
        && isExtentsChange(message, m_atom, m_window->internalWinId()))
        emit changed();
    // False leaves the event for Qt to process as usual.
    return false;
}
