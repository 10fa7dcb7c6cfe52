/* A clipboard owner for the desktop tests: another program of the X desktop
 * that takes CLIPBOARD and offers some targets, as a file manager does after
 * a copy or a cut, and can be told to fail some of them the way real owners
 * do.
 *
 *   vx_clipboard_owner [--data TARGET TEXT]... [--empty TARGET]...
 *                      [--refuse TARGET]... [--seconds N]
 *
 *   --data    TARGET is delivered with TEXT (as given, line ends included)
 *   --empty   TARGET is listed and delivered with no bytes
 *   --refuse  TARGET is listed, but a request for it is refused (the
 *             notification carries no property)
 *
 * Every target is listed in TARGETS in the order given. The program prints
 * "ready" on its standard output once it owns CLIPBOARD and serves requests
 * until another client takes the clipboard (exit 0), N seconds pass (default
 * 120; exit 0) or the X connection fails (exit 1). Requests are answered one
 * by one with the whole value in one property (the values are small). */
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <xcb/xcb.h>

enum Kind { kData, kEmpty, kRefuse };

struct Target {
  xcb_atom_t atom;
  enum Kind kind;
  const char* bytes;
  size_t size;
};

#define kMaxTargets 16

static xcb_atom_t Intern(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* reply =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, (uint16_t)strlen(name), name), NULL);
  xcb_atom_t atom = reply != NULL ? reply->atom : XCB_ATOM_NONE;
  free(reply);
  return atom;
}

static void Notify(xcb_connection_t* c, const xcb_selection_request_event_t* request, xcb_atom_t property) {
  xcb_selection_notify_event_t notify;
  memset(&notify, 0, sizeof notify);
  notify.response_type = XCB_SELECTION_NOTIFY;
  notify.time = request->time;
  notify.requestor = request->requestor;
  notify.selection = request->selection;
  notify.target = request->target;
  notify.property = property;
  xcb_send_event(c, 0, request->requestor, XCB_EVENT_MASK_NO_EVENT, (const char*)&notify);
  xcb_flush(c);
}

int main(int argc, char** argv) {
  struct Target targets[kMaxTargets];
  int count = 0;
  int seconds = 120;

  xcb_connection_t* c = xcb_connect(NULL, NULL);
  if (xcb_connection_has_error(c)) {
    fprintf(stderr, "clipboard owner: no X display\n");
    return 1;
  }
  for (int i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) {
      seconds = atoi(argv[++i]);
      continue;
    }
    if (count == kMaxTargets || i + 1 >= argc) {
      fprintf(stderr, "clipboard owner: bad arguments\n");
      return 2;
    }
    struct Target* t = &targets[count];
    memset(t, 0, sizeof *t);
    if (strcmp(argv[i], "--data") == 0 && i + 2 < argc) {
      t->kind = kData;
      t->atom = Intern(c, argv[i + 1]);
      t->bytes = argv[i + 2];
      t->size = strlen(t->bytes);
      i += 2;
    } else if (strcmp(argv[i], "--empty") == 0) {
      t->kind = kEmpty;
      t->atom = Intern(c, argv[++i]);
    } else if (strcmp(argv[i], "--refuse") == 0) {
      t->kind = kRefuse;
      t->atom = Intern(c, argv[++i]);
    } else {
      fprintf(stderr, "clipboard owner: bad argument %s\n", argv[i]);
      return 2;
    }
    ++count;
  }

  const xcb_atom_t clipboard = Intern(c, "CLIPBOARD");
  const xcb_atom_t targetsAtom = Intern(c, "TARGETS");
  const xcb_atom_t timestampAtom = Intern(c, "TIMESTAMP");
  const xcb_atom_t stamp = Intern(c, "VX_CLIPBOARD_OWNER_STAMP");

  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  const xcb_window_t window = xcb_generate_id(c);
  const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
  xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                    XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);

  /* The server's time, from a property change of our own: an owner must
   * name the time it took the selection, not "current time". */
  xcb_change_property(c, XCB_PROP_MODE_APPEND, window, stamp, XCB_ATOM_STRING, 8, 0, "");
  xcb_flush(c);
  xcb_timestamp_t owned = XCB_CURRENT_TIME;
  for (xcb_generic_event_t* e; owned == XCB_CURRENT_TIME && (e = xcb_wait_for_event(c)) != NULL; free(e)) {
    if ((e->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) owned = ((xcb_property_notify_event_t*)e)->time;
  }
  xcb_set_selection_owner(c, window, clipboard, owned);
  xcb_get_selection_owner_reply_t* owner =
      xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, clipboard), NULL);
  if (owner == NULL || owner->owner != window) {
    fprintf(stderr, "clipboard owner: could not take CLIPBOARD\n");
    return 1;
  }
  free(owner);
  printf("ready\n");
  fflush(stdout);

  const time_t end = time(NULL) + seconds;
  struct pollfd fd = {xcb_get_file_descriptor(c), POLLIN, 0};
  for (;;) {
    xcb_generic_event_t* e = xcb_poll_for_event(c);
    if (e == NULL) {
      if (xcb_connection_has_error(c)) return 1;
      if (time(NULL) >= end) return 0;
      poll(&fd, 1, 200);
      continue;
    }
    const int type = e->response_type & 0x7f;
    if (type == XCB_SELECTION_CLEAR) {
      free(e);
      return 0;  /* someone else holds the clipboard now */
    }
    if (type == XCB_SELECTION_REQUEST) {
      const xcb_selection_request_event_t* request = (const xcb_selection_request_event_t*)e;
      /* An old client names no property: the target is the property then. */
      const xcb_atom_t property = request->property != XCB_ATOM_NONE ? request->property : request->target;
      xcb_atom_t answer = XCB_ATOM_NONE;
      if (request->selection == clipboard && request->target == targetsAtom) {
        xcb_atom_t list[kMaxTargets + 2];
        int n = 0;
        list[n++] = targetsAtom;
        list[n++] = timestampAtom;
        for (int i = 0; i < count; ++i) list[n++] = targets[i].atom;
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, request->requestor, property, XCB_ATOM_ATOM, 32, (uint32_t)n,
                            list);
        answer = property;
      } else if (request->selection == clipboard && request->target == timestampAtom) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, request->requestor, property, XCB_ATOM_INTEGER, 32, 1, &owned);
        answer = property;
      } else if (request->selection == clipboard) {
        for (int i = 0; i < count; ++i) {
          if (targets[i].atom != request->target || targets[i].kind == kRefuse) continue;
          xcb_change_property(c, XCB_PROP_MODE_REPLACE, request->requestor, property, targets[i].atom, 8,
                              (uint32_t)targets[i].size, targets[i].bytes != NULL ? targets[i].bytes : "");
          answer = property;
          break;
        }
      }
      Notify(c, request, answer);
    }
    free(e);
  }
}
