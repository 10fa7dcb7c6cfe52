// bench_wait_map TITLE COMMAND [ARGS...]
//
// Starts COMMAND and waits until a window whose title contains TITLE is
// mapped on the X display ($DISPLAY). Prints the milliseconds from just
// before the start to the map event, and the child's process id:
//   ms=<milliseconds> pid=<pid>
// The child keeps running. The wait blocks on X events (new windows and their
// map notifications), so it costs the measured program nothing, unlike
// polling the window tree with other processes. Works with and without a
// window manager: each new top-level window (or the client inside a frame) is
// watched for its own MapNotify. Exit status 1 when the child ends or 60 s
// pass first.
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

namespace {

std::string Property(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property) {
  const xcb_get_property_cookie_t cookie = xcb_get_property(c, 0, w, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024);
  xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookie, nullptr);
  if (reply == nullptr) return {};
  std::string value(static_cast<const char*>(xcb_get_property_value(reply)),
                    static_cast<std::size_t>(xcb_get_property_value_length(reply)));
  std::free(reply);
  return value;
}

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* reply =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
  xcb_atom_t atom = XCB_ATOM_NONE;
  if (reply != nullptr) atom = reply->atom;
  std::free(reply);
  return atom;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: bench_wait_map TITLE COMMAND [ARGS...]\n");
    return 2;
  }
  const std::string title = argv[1];
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c) != 0) {
    std::fprintf(stderr, "bench_wait_map: no X display\n");
    return 2;
  }
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  const xcb_atom_t netName = Atom(c, "_NET_WM_NAME");
  const uint32_t rootMask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &rootMask);
  xcb_flush(c);

  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    // The child keeps running after the waiter ends; it must not hold the
    // waiter's output open (a shell reading it would wait for the child).
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    execvp(argv[2], argv + 2);
    _exit(127);
  }
  std::set<xcb_window_t> watched;
  const auto titled = [&](xcb_window_t w) {
    return Property(c, w, netName).find(title) != std::string::npos ||
           Property(c, w, XCB_ATOM_WM_NAME).find(title) != std::string::npos;
  };
  const auto found = [&] {
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("ms=%.1f pid=%d\n", ms, static_cast<int>(child));
    std::fflush(stdout);
    xcb_disconnect(c);
    return 0;
  };
  // A window is watched for its own map event; one already mapped counts now.
  const auto watch = [&](xcb_window_t w) -> bool {
    if (!watched.insert(w).second) return false;
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c, w, XCB_CW_EVENT_MASK, &mask);
    xcb_get_window_attributes_reply_t* a = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
    const bool mapped = a != nullptr && a->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(a);
    return mapped && titled(w);
  };
  pollfd pfd{xcb_get_file_descriptor(c), POLLIN, 0};
  while (std::chrono::steady_clock::now() - start < std::chrono::seconds(60)) {
    xcb_generic_event_t* event;
    while ((event = xcb_poll_for_event(c)) != nullptr) {
      const uint8_t type = event->response_type & 0x7f;
      xcb_window_t candidate = XCB_WINDOW_NONE;
      bool mappedNow = false;
      if (type == XCB_CREATE_NOTIFY) {
        candidate = reinterpret_cast<xcb_create_notify_event_t*>(event)->window;
      } else if (type == XCB_REPARENT_NOTIFY) {
        candidate = reinterpret_cast<xcb_reparent_notify_event_t*>(event)->window;
      } else if (type == XCB_MAP_NOTIFY) {
        candidate = reinterpret_cast<xcb_map_notify_event_t*>(event)->window;
        mappedNow = true;
      }
      std::free(event);
      if (candidate == XCB_WINDOW_NONE) continue;
      if (watch(candidate)) return found();
      if (mappedNow && titled(candidate)) return found();
    }
    if (xcb_connection_has_error(c) != 0) return 1;
    int status = 0;
    if (waitpid(child, &status, WNOHANG) == child) {
      std::fprintf(stderr, "bench_wait_map: %s ended before its window showed\n", argv[2]);
      return 1;
    }
    poll(&pfd, 1, 100);
  }
  std::fprintf(stderr, "bench_wait_map: no window titled \"%s\" within 60 s\n", title.c_str());
  return 1;
}
