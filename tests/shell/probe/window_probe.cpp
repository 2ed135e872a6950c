// Looks at a program's window from outside, as a user's desktop would:
//   window_probe find <title> <pid> <timeout ms>
//                                            prints "window <id> <width> <height>"
//                                            of the window of process pid
//   window_probe grab <id> <file.png>        saves the window's pixels
//   window_probe close <id>                  the window manager's close button
//                                            (WM_DELETE_WINDOW)
// Exits 0 on success, 1 otherwise.
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

// Interns the atom with only_if_exists 0, so the server creates the name if it is new, and waits
// for the reply. A failed request gives a null reply, which becomes XCB_ATOM_NONE. The reply is
// malloc'd by xcb, and std::free of nullptr does nothing.
xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
  xcb_intern_atom_reply_t* reply =
      xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
  const xcb_atom_t atom = reply != nullptr ? reply->atom : XCB_ATOM_NONE;
  std::free(reply);
  return atom;
}

// Reads at most 1024 32-bit units of the property, of any type, as raw bytes. A missing property
// and a failed request both give an empty string, so callers cannot tell these apart from an empty
// value.
std::string Property(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property) {
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      connection, xcb_get_property(connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
      nullptr);
  std::string value;
  if (reply != nullptr) {
    value.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                 static_cast<size_t>(xcb_get_property_value_length(reply)));
  }
  std::free(reply);
  return value;
}

// Polls every 20 ms until the deadline, looking only at the root's direct children. The first
// window whose name equals title, whose _NET_WM_PID equals pid, and which is viewable with a known
// geometry is printed, and 0 is returned. The do-while makes one full pass even for a timeout of 0
// or less.
int Find(const std::string& title, unsigned pid, int timeoutMs) {
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(connection)) {
    return 1;
  }
  // Takes the root of the first screen in the setup; the screen number from xcb_connect is not
  // asked for.
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  const xcb_atom_t netName = Atom(connection, "_NET_WM_NAME");
  const xcb_atom_t netPid = Atom(connection, "_NET_WM_PID");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  do {
    xcb_query_tree_reply_t* tree =
        xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr);
    // A failed tree query leaves count 0, so this pass finds nothing and the loop sleeps and tries
    // again.
    const xcb_window_t* children = tree != nullptr ? xcb_query_tree_children(tree) : nullptr;
    const int count = tree != nullptr ? xcb_query_tree_children_length(tree) : 0;
    for (int i = 0; i < count; ++i) {
      // A window matches if either name property equals title byte for byte; WM_NAME is read only
      // when _NET_WM_NAME differs.
      if (Property(connection, children[i], netName) != title &&
          Property(connection, children[i], XCB_ATOM_WM_NAME) != title) {
        continue;
      }
      const std::string owner = Property(connection, children[i], netPid);
      // _NET_WM_PID is a 32-bit cardinal, so its value is exactly 4 bytes. Any other length,
      // including the 0 of a missing property, skips the window.
      if (owner.size() != sizeof(uint32_t) || *reinterpret_cast<const uint32_t*>(owner.data()) != pid) {
        continue;
      }
      xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
          connection, xcb_get_window_attributes(connection, children[i]), nullptr);
      // An unmapped window, or one that is mapped but not viewable, is skipped in this pass, so
      // the search waits until it is shown.
      const bool viewable = attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
      std::free(attributes);
      xcb_get_geometry_reply_t* geometry =
          xcb_get_geometry_reply(connection, xcb_get_geometry(connection, children[i]), nullptr);
      if (viewable && geometry != nullptr) {
        std::printf("window %u %d %d\n", children[i], geometry->width, geometry->height);
        std::free(geometry);
        std::free(tree);
        xcb_disconnect(connection);
        return 0;
      }
      std::free(geometry);
    }
    std::free(tree);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (std::chrono::steady_clock::now() < deadline);
  xcb_disconnect(connection);
  return 1;
}

// Sends the WM_PROTOCOLS client message only to the window's own client, since the event mask is
// empty. Returns 0 once the server has taken the request, not once the window has closed.
int Close(xcb_window_t window) {
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(connection)) {
    return 1;
  }
  xcb_client_message_event_t event = {};
  event.response_type = XCB_CLIENT_MESSAGE;
  // Format 32 makes data32 the view that counts; its second slot holds the timestamp.
  event.format = 32;
  event.window = window;
  event.type = Atom(connection, "WM_PROTOCOLS");
  event.data.data32[0] = Atom(connection, "WM_DELETE_WINDOW");
  event.data.data32[1] = XCB_CURRENT_TIME;
  xcb_send_event(connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
  // A round trip before hanging up: the server may drop the requests of a
  // connection that closes before it has read them.
  std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
  xcb_disconnect(connection);
  return 0;
}

// Qt needs a QGuiApplication before any screen exists. A null grab, for example of an unknown id,
// or a failed save returns 1. QImage::save picks the format from the file's suffix.
int Grab(int argc, char** argv, xcb_window_t window, const char* file) {
  QGuiApplication application(argc, argv);
  const QImage image = QGuiApplication::primaryScreen()->grabWindow(window).toImage();
  if (image.isNull() || !image.save(QString::fromLocal8Bit(file))) {
    return 1;
  }
  std::printf("grabbed %d %d\n", image.width(), image.height());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Each subcommand needs exactly its own argument count; any other count or word falls through to
  // the usage line and status 1.
  if (argc == 5 && std::strcmp(argv[1], "find") == 0) {
    return Find(argv[2], static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10)), std::atoi(argv[4]));
  }
  if (argc == 4 && std::strcmp(argv[1], "grab") == 0) {
    return Grab(argc, argv, static_cast<xcb_window_t>(std::strtoul(argv[2], nullptr, 10)), argv[3]);
  }
  if (argc == 3 && std::strcmp(argv[1], "close") == 0) {
    return Close(static_cast<xcb_window_t>(std::strtoul(argv[2], nullptr, 10)));
  }
  std::fprintf(stderr,
               "usage: window_probe find <title> <pid> <timeout ms> | grab <id> <file.png> | close <id>\n");
  return 1;
}
