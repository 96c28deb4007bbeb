/*
 * Talks to the window manager through properties and client messages on the root window: it
 * detects a manager, brings the window to the current workspace, activates it and reports newly
 * opened windows. Send only queues a message, and its callers flush. Watching installs a native
 * event filter that compares the length of the manager's client list with the last length seen.
 */
#include "qthost/X11WindowManager.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {

// xcb hands out replies allocated with malloc, so they need free rather than delete.
struct TFreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename TReply>
using TReplyPtr = std::unique_ptr<TReply, TFreeReply>;

// The source indication of a pager: the request stands for the user's own choice.
constexpr std::uint32_t PagerSource = 2;

} // namespace

std::unique_ptr<TX11WindowManager> TX11WindowManager::Create(std::uintptr_t window)
{
    auto* x11 = qGuiApp == nullptr ? nullptr : qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 == nullptr ? nullptr : x11->connection();
    if (connection == nullptr)
        return nullptr;
    // Serves two ends: the reply names the root window that all later requests address, and its
    // absence shows that the window cannot be queried.
    const TReplyPtr<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, xcb_window_t(window)), nullptr));
    if (!tree)
        return nullptr;
    return std::unique_ptr<TX11WindowManager>(new TX11WindowManager(connection, std::uint32_t(window), tree->root));
}

TX11WindowManager::TX11WindowManager(xcb_connection_t* connection, std::uint32_t window, std::uint32_t root)
    : FConnection(connection), FWindow(window), FRoot(root)
{}

TX11WindowManager::~TX11WindowManager()
{
    // FOpened doubles as the record that the filter is installed, so WatchOpenedWindows must be
    // given a non-empty function.
    if (FOpened)
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

std::uint32_t TX11WindowManager::Atom(const char* name) const
{
    // The 0 asks the server to create the atom if it does not exist, so XCB_ATOM_NONE comes back
    // only when the request fails. Each call waits for a reply.
    const TReplyPtr<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        FConnection, xcb_intern_atom(FConnection, 0, std::uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : std::uint32_t(XCB_ATOM_NONE);
}

bool TX11WindowManager::Managed() const
{
    const TReplyPtr<xcb_get_property_reply_t> check(xcb_get_property_reply(
        FConnection,
        xcb_get_property(FConnection, 0, FRoot, Atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, 0, 1), nullptr));
    // One 32-bit window id was asked for, so a property that is set gives 4 bytes and a missing
    // one gives 0.
    return check && xcb_get_property_value_length(check.get()) == 4;
}

void TX11WindowManager::Send(const char* message, std::uint32_t first, std::uint32_t second) const
{
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = FWindow;
    event.type = Atom(message);
    event.data.data32[0] = first;
    event.data.data32[1] = second;
    // The event goes to the root with the two masks a window manager listens on, while
    // event.window names the window the request is about.
    xcb_send_event(FConnection, 0, FRoot, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
}

// The window comes to the workspace the user is on, rather than taking the user to the one it
// was left on: some managers (openbox) refuse to switch workspaces for a request without the
// time of a user's action, which a second start cannot always hand over.
void TX11WindowManager::MoveToShownWorkspace() const
{
    const TReplyPtr<xcb_get_property_reply_t> current(xcb_get_property_reply(
        FConnection, xcb_get_property(FConnection, 0, FRoot, Atom("_NET_CURRENT_DESKTOP"), XCB_ATOM_CARDINAL, 0, 1),
        nullptr));
    // Without a readable workspace number no move is requested. With workspace 3 shown, the
    // message carries 3 and then the source, 2.
    if (current && xcb_get_property_value_length(current.get()) == 4)
        Send("_NET_WM_DESKTOP", *static_cast<const std::uint32_t*>(xcb_get_property_value(current.get())), PagerSource);
    xcb_flush(FConnection);
}

void TX11WindowManager::Activate(std::uint32_t timestamp) const
{
    // Here the source comes first and the timestamp second, whereas _NET_WM_DESKTOP takes its
    // source second.
    Send("_NET_ACTIVE_WINDOW", PagerSource, timestamp);
    xcb_flush(FConnection);
}

// Every EWMH manager lists the windows it manages on the root; the list grows as one opens.
// The root's events this connection already asked for stay selected.
void TX11WindowManager::WatchOpenedWindows(std::function<void()> opened)
{
    const TReplyPtr<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(FConnection, xcb_get_window_attributes(FConnection, FRoot), nullptr));
    if (!attributes)
        return;
    // Tested before FOpened is assigned, so a second call replaces the function without installing
    // the filter again.
    if (!FOpened)
        QCoreApplication::instance()->installNativeEventFilter(this);
    FOpened = std::move(opened);
    FClientList = Atom("_NET_CLIENT_LIST");
    // The starting count, so that windows already listed are not reported as opened.
    FClientCount = ClientCount();
    // The request replaces this connection's whole event mask on the root, so the present bits
    // have to be included.
    const std::uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(FConnection, FRoot, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(FConnection);
}

std::size_t TX11WindowManager::ClientCount() const
{
    // Asks for zero units of data: the reply then holds no ids, but bytes_after gives the full
    // size of the list. For example, 12 bytes are 3 windows of 4 bytes each; a failed request
    // counts as 0.
    const TReplyPtr<xcb_get_property_reply_t> list(xcb_get_property_reply(
        FConnection, xcb_get_property(FConnection, 0, FRoot, FClientList, XCB_ATOM_WINDOW, 0, 0), nullptr));
    return list ? std::size_t(list->bytes_after) / 4 : 0;
}

bool TX11WindowManager::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t" || !FOpened)
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit only marks events that a client sent, so it is masked off before the type is
    // compared.
    if ((event->response_type & 0x7F) != XCB_PROPERTY_NOTIFY)
        return false;
    const auto* change = static_cast<const xcb_property_notify_event_t*>(message);
    if (change->window != FRoot || change->atom != FClientList)
        return false;
    // The count is stored when the list shrinks too, so going from 5 to 4 and back to 5 reports
    // the last step. It is stored before FOpened runs, so the function finds it up to date.
    const std::size_t count = ClientCount();
    const bool grew = count > FClientCount;
    FClientCount = count;
    if (grew)
        FOpened();
    // False lets Qt go on handling the event, which may matter to it as well.
    return false;
}
