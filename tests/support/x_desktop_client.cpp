/*
 * Talks to an X server over a connection of its own: it reads properties and geometry by blocking
 * request and reply, and asks for changes with client messages to the root window. connect() comes
 * first and sets the connection and root that the other methods share; until then queries answer
 * empty and requests do nothing. Numeric properties are read through cardinals(), and changes go
 * out through sendToRoot(). Those are sent but not confirmed, so a caller has to poll the state to
 * see the result.
 */
#include "x_desktop_client.h"

#if __has_include(<xcb/xcb.h>)
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// xcb hands over replies allocated with malloc, so they must go to free() and not to delete.
struct FreeReply {
    void operator()(void *reply) const { std::free(reply); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeReply>;

// Serves both ways: isIconic() compares WM_STATE with it, and iconify() sends it as the wanted
// state.
constexpr std::uint32_t kIconicState = 3;
// A source indication of 2: a pager or task bar acting for the user.
constexpr std::uint32_t kSourcePager = 2;
// Adding, unlike toggling, leaves a state set that was set before.
constexpr std::uint32_t kAddState = 1;

} // namespace

XDesktopClient::~XDesktopClient()
{
    if (m_connection)
        xcb_disconnect(m_connection);
}

bool XDesktopClient::connect(const QByteArray &display)
{
    int screenNumber = 0;
    xcb_connection_t *connection = xcb_connect(display.constData(), &screenNumber);
    // xcb_connect returns an object even when it fails, so the error has to be asked for, and the
    // failed object still has to be disconnected to free it.
    if (!connection || xcb_connection_has_error(connection)) {
        if (connection)
            xcb_disconnect(connection);
        return false;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // The number comes from the display name: ":5.1" gives 1, so one step reaches the second
    // screen. A number past the last screen runs rem down to 0 and fails below.
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.rem) {
        xcb_disconnect(connection);
        return false;
    }
    // Set only on success, so a failed attempt leaves the members as they were.
    m_connection = connection;
    m_root = screens.data->root;
    return true;
}

std::uint32_t XDesktopClient::atom(const QByteArray &name) const
{
    if (!m_connection)
        return XCB_ATOM_NONE;
    // The 0 (only_if_exists) makes the server create an atom for a name it does not know yet, so
    // XCB_ATOM_NONE means a failed request and not an unused name.
    Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, std::uint16_t(name.size()), name.constData()), nullptr));
    return reply ? reply->atom : XCB_ATOM_NONE;
}

XDesktopClient::Window XDesktopClient::root() const { return m_root; }

QList<std::uint32_t> XDesktopClient::cardinals(Window window, const QByteArray &property, std::uint32_t type) const
{
    QList<std::uint32_t> values;
    if (!m_connection)
        return values;
    // The length counts 32-bit units, so at most 1024 values are read and a longer list is cut
    // there.
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, window, atom(property), type, 0, 1024), nullptr));
    // A property that is not set comes with format 0 and ends here. One of another type than asked
    // for comes without a value and gives an empty list.
    if (!reply || reply->format != 32)
        return values;
    const auto *data = static_cast<const std::uint32_t *>(xcb_get_property_value(reply.get()));
    // The length is in bytes: 12 bytes are 3 values.
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    values.reserve(count);
    for (int i = 0; i < count; ++i)
        values.append(data[i]);
    return values;
}

QList<XDesktopClient::Window> XDesktopClient::managedWindows() const
{
    return cardinals(root(), "_NET_CLIENT_LIST", XCB_ATOM_WINDOW);
}

QList<XDesktopClient::Window> XDesktopClient::windowsOfProcess(qint64 pid) const
{
    QList<Window> found;
    for (Window window : managedWindows()) {
        const QList<std::uint32_t> owner = cardinals(window, "_NET_WM_PID", XCB_ATOM_CARDINAL);
        // Clients set this property themselves and need not do so; a window without it is left
        // out.
        if (!owner.isEmpty() && owner.first() == std::uint32_t(pid))
            found.append(window);
    }
    return found;
}

XDesktopClient::Window XDesktopClient::activeWindow() const
{
    const QList<std::uint32_t> active = cardinals(root(), "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW);
    // A missing property and a published 0 both come out as 0.
    return active.isEmpty() ? 0 : active.first();
}

QString XDesktopClient::title(Window window) const
{
    if (!m_connection)
        return {};
    // Text has format 8, which cardinals() turns away, so it is read here. 1024 units are 4096
    // bytes, the longest title returned.
    Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(m_connection,
                               xcb_get_property(m_connection, 0, window, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 0, 1024),
                               nullptr));
    if (!reply)
        return {};
    return QString::fromUtf8(static_cast<const char *>(xcb_get_property_value(reply.get())),
                             xcb_get_property_value_length(reply.get()));
}

QStringList XDesktopClient::states(Window window) const
{
    QStringList names;
    for (std::uint32_t state : cardinals(window, "_NET_WM_STATE", XCB_ATOM_ATOM)) {
        Reply<xcb_get_atom_name_reply_t> name(
            xcb_get_atom_name_reply(m_connection, xcb_get_atom_name(m_connection, state), nullptr));
        // The name in the reply has no terminating null, so its length must be passed. An atom
        // that cannot be resolved is skipped.
        if (name)
            names.append(QString::fromLatin1(xcb_get_atom_name_name(name.get()),
                                             xcb_get_atom_name_name_length(name.get())));
    }
    return names;
}

bool XDesktopClient::isIconic(Window window) const
{
    const QByteArray name("WM_STATE");
    // The type of the WM_STATE property is the atom WM_STATE itself, so the name serves twice. A
    // window without the property counts as not iconic.
    const QList<std::uint32_t> state = cardinals(window, name, atom(name));
    return !state.isEmpty() && state.first() == kIconicState;
}

QRect XDesktopClient::geometry(Window window) const
{
    if (!m_connection)
        return {};
    Reply<xcb_get_geometry_reply_t> size(
        xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr));
    // The position in the geometry reply is relative to the parent, which is the frame once the
    // window is reparented. Translating the window's origin to the root avoids that: at (5, 25) in
    // a borderless frame at (100, 100) it gives (105, 125).
    Reply<xcb_translate_coordinates_reply_t> place(xcb_translate_coordinates_reply(
        m_connection, xcb_translate_coordinates(m_connection, window, root(), 0, 0), nullptr));
    // A window destroyed in the meantime gives no reply, and so an empty rectangle.
    if (!size || !place)
        return {};
    return QRect(place->dst_x, place->dst_y, size->width, size->height);
}

XDesktopClient::Window XDesktopClient::topLevelOf(Window window) const
{
    // The window manager reparents the window into its frame: the frame is
    // the ancestor right below the root.
    Window current = window;
    // For a client in a frame, the first pass moves up to the frame and the second finds the root
    // as its parent and returns the frame. A window right below the root returns itself. The bound
    // keeps the walk finite while the tree changes.
    for (int depth = 0; depth < 16; ++depth) {
        Reply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, current), nullptr));
        if (!tree || tree->parent == root() || tree->parent == XCB_WINDOW_NONE)
            return current;
        current = tree->parent;
    }
    return current;
}

QRect XDesktopClient::frameGeometry(Window window) const
{
    if (!m_connection)
        return {};
    return geometry(topLevelOf(window));
}

void XDesktopClient::sendToRoot(Window window, const QByteArray &type, const std::uint32_t (&data)[5])
{
    if (!m_connection)
        return;
    xcb_client_message_event_t event;
    // xcb_send_event copies a full 32-byte event, so fields not set below must not carry stray
    // stack bytes.
    std::memset(&event, 0, sizeof event);
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atom(type);
    for (int i = 0; i < 5; ++i)
        event.data.data32[i] = data[i];
    // Sent to the root with these masks, the message reaches the window manager, which redirects
    // the root's substructure; event.window tells it which window is meant.
    xcb_send_event(m_connection, 0, root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&event));
    // No reply is awaited that would push the request out, so without the flush it could stay in
    // xcb's buffer.
    xcb_flush(m_connection);
}

void XDesktopClient::addStates(Window window, const QByteArray &first, const QByteArray &second)
{
    // The message has room for two states, so a pair such as both maximized directions changes in
    // one step; 0 means no second one.
    const std::uint32_t data[5] = {kAddState, atom(first), second.isEmpty() ? 0 : atom(second), kSourcePager, 0};
    sendToRoot(window, "_NET_WM_STATE", data);
}

void XDesktopClient::moveFrame(Window window, int x, int y)
{
    // North-west gravity: the position is the frame's; only x and y change.
    constexpr std::uint32_t kNorthWest = 1;
    constexpr std::uint32_t kXAndY = (1u << 8) | (1u << 9);
    // The first word packs three parts: gravity 1 in the low byte, bits 8 and 9 (0x300) for x and
    // y being given, and source 2 from bit 12 (0x2000), together 0x2301. A negative position keeps
    // its bits: -10 goes out as 4294967286.
    const std::uint32_t data[5] = {kNorthWest | kXAndY | (kSourcePager << 12), std::uint32_t(x), std::uint32_t(y), 0, 0};
    sendToRoot(window, "_NET_MOVERESIZE_WINDOW", data);
}

void XDesktopClient::iconify(Window window)
{
    const std::uint32_t data[5] = {kIconicState, 0, 0, 0, 0};
    sendToRoot(window, "WM_CHANGE_STATE", data);
}

void XDesktopClient::close(Window window)
{
    // Here the timestamp comes first and the source second, unlike in the requests above.
    const std::uint32_t data[5] = {XCB_CURRENT_TIME, kSourcePager, 0, 0, 0};
    sendToRoot(window, "_NET_CLOSE_WINDOW", data);
}
#else
// Built without xcb: no server can be reached, and the tests that need one skip.
XDesktopClient::~XDesktopClient() = default;
// The stubs answer as an unconnected client does in the xcb build. A new public method needs one
// here too, or a caller built without xcb will not link.
bool XDesktopClient::connect(const QByteArray &) { return false; }
QList<XDesktopClient::Window> XDesktopClient::managedWindows() const { return {}; }
QList<XDesktopClient::Window> XDesktopClient::windowsOfProcess(qint64) const { return {}; }
XDesktopClient::Window XDesktopClient::activeWindow() const { return 0; }
QString XDesktopClient::title(Window) const { return {}; }
QStringList XDesktopClient::states(Window) const { return {}; }
bool XDesktopClient::isIconic(Window) const { return false; }
QRect XDesktopClient::geometry(Window) const { return {}; }
QRect XDesktopClient::frameGeometry(Window) const { return {}; }
void XDesktopClient::addStates(Window, const QByteArray &, const QByteArray &) {}
void XDesktopClient::moveFrame(Window, int, int) {}
void XDesktopClient::iconify(Window) {}
void XDesktopClient::close(Window) {}
#endif
