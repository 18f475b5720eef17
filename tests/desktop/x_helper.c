/* X11 chores of the desktop tests, under Xvfb with a window manager (openbox):
 *   x_helper close TITLE     ask the window titled TITLE to close (WM_DELETE_WINDOW), as the
 *                            title bar's close button does
 *   x_helper panel HEIGHT    a taskbar: a dock window along the bottom edge that reserves
 *                            HEIGHT pixels, so the manager's work area leaves them out; runs
 *                            until killed
 *   x_helper activate TITLE  ask the manager to give the window titled TITLE the focus, as a
 *                            click on it or a taskbar does (_NET_ACTIVE_WINDOW)
 *   x_helper active          print the title of the window that has the focus */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static Window find_by_title(Display* display, Window window, const char* title) {
  char* name = NULL;
  if (XFetchName(display, window, &name) && name) {
    int same = strcmp(name, title) == 0;
    XFree(name);
    if (same) return window;
  }
  Window root, parent, *children = NULL;
  unsigned int count = 0;
  Window found = 0;
  if (XQueryTree(display, window, &root, &parent, &children, &count)) {
    for (unsigned int i = 0; i < count && !found; ++i)
      found = find_by_title(display, children[i], title);
    if (children) XFree(children);
  }
  return found;
}

static Atom atom(Display* display, const char* name) { return XInternAtom(display, name, False); }

/* A client message of `type` about the window titled `title`, carrying `first` and the current
 * time: sent to the window itself, or through the root window to the window manager. */
static int message_window(Display* display, const char* title, Atom type, long first,
                          int to_manager) {
  Window root = DefaultRootWindow(display);
  Window target = find_by_title(display, root, title);
  if (!target) {
    fprintf(stderr, "no window titled %s\n", title);
    return 1;
  }
  XEvent event;
  memset(&event, 0, sizeof event);
  event.xclient.type = ClientMessage;
  event.xclient.window = target;
  event.xclient.message_type = type;
  event.xclient.format = 32;
  event.xclient.data.l[0] = first;
  event.xclient.data.l[1] = CurrentTime;
  if (to_manager)
    XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
  else
    XSendEvent(display, target, False, NoEventMask, &event);
  XSync(display, False);
  return 0;
}

static int close_window(Display* display, const char* title) {
  return message_window(display, title, atom(display, "WM_PROTOCOLS"),
                        (long)atom(display, "WM_DELETE_WINDOW"), 0);
}

static _Noreturn void panel(Display* display, int height) {
  Window root = DefaultRootWindow(display);
  const int screen = DefaultScreen(display);
  const int width = DisplayWidth(display, screen);
  const int top = DisplayHeight(display, screen) - height;
  Window bar = XCreateSimpleWindow(display, root, 0, top, (unsigned)width, (unsigned)height, 0, 0,
                                   BlackPixel(display, screen));
  Atom dock = atom(display, "_NET_WM_WINDOW_TYPE_DOCK");
  XChangeProperty(display, bar, atom(display, "_NET_WM_WINDOW_TYPE"), XA_ATOM, 32,
                  PropModeReplace, (unsigned char*)&dock, 1);
  /* left, right, top, bottom, then the start and end of each edge's reserved stretch */
  long strut[12] = {0, 0, 0, height, 0, 0, 0, 0, 0, 0, 0, width - 1};
  XChangeProperty(display, bar, atom(display, "_NET_WM_STRUT_PARTIAL"), XA_CARDINAL, 32,
                  PropModeReplace, (unsigned char*)strut, 12);
  XChangeProperty(display, bar, atom(display, "_NET_WM_STRUT"), XA_CARDINAL, 32,
                  PropModeReplace, (unsigned char*)strut, 4);
  XMapWindow(display, bar);
  XSync(display, False);
  for (XEvent event;;) XNextEvent(display, &event);
}

static int activate(Display* display, const char* title) {
  /* 2: from a pager, which the manager does not weigh as focus stealing */
  return message_window(display, title, atom(display, "_NET_ACTIVE_WINDOW"), 2, 1);
}

static int print_active(Display* display) {
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* value = NULL;
  int status = 1;
  if (XGetWindowProperty(display, DefaultRootWindow(display), atom(display, "_NET_ACTIVE_WINDOW"),
                         0, 1, False, XA_WINDOW, &type, &format, &count, &after, &value) == Success &&
      value && count == 1) {
    char* name = NULL;
    if (XFetchName(display, *(Window*)value, &name) && name) {
      printf("%s\n", name);
      XFree(name);
      status = 0;
    }
  }
  if (value) XFree(value);
  return status;
}

int main(int argc, char** argv) {
  Display* display = XOpenDisplay(NULL);
  if (!display) {
    fprintf(stderr, "no display\n");
    return 2;
  }
  int status = 2;
  if (argc == 3 && strcmp(argv[1], "close") == 0)
    status = close_window(display, argv[2]);
  else if (argc == 3 && strcmp(argv[1], "panel") == 0)
    panel(display, atoi(argv[2]));
  else if (argc == 3 && strcmp(argv[1], "activate") == 0)
    status = activate(display, argv[2]);
  else if (argc == 2 && strcmp(argv[1], "active") == 0)
    status = print_active(display);
  else
    fprintf(stderr, "usage: x_helper close TITLE | panel HEIGHT | activate TITLE | active\n");
  XCloseDisplay(display);
  return status;
}
