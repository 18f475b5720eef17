/* X11 chores the desktop tests need with no window manager running under Xvfb:
 *   x_helper close TITLE          ask the window titled TITLE to close (WM_DELETE_WINDOW),
 *                                 as a window manager does for the title bar's close button
 *   x_helper workarea X Y W H     announce a work area (the screen minus a panel), as a
 *                                 desktop with a taskbar does through _NET_WORKAREA */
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

static int close_window(Display* display, const char* title) {
  Window target = find_by_title(display, DefaultRootWindow(display), title);
  if (!target) {
    fprintf(stderr, "no window titled %s\n", title);
    return 1;
  }
  XEvent event;
  memset(&event, 0, sizeof event);
  event.xclient.type = ClientMessage;
  event.xclient.window = target;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = (long)XInternAtom(display, "WM_DELETE_WINDOW", False);
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, target, False, NoEventMask, &event);
  XSync(display, False);
  return 0;
}

/* GDK reads _NET_WORKAREA only from a window manager that says it supports it: the root
 * window names itself as the manager's check window and lists the one hint. */
static int set_workarea(Display* display, long x, long y, long w, long h) {
  Window root = DefaultRootWindow(display);
  long area[4] = {x, y, w, h};
  long desktop = 0;
  Atom supported = XInternAtom(display, "_NET_WORKAREA", False);
  XChangeProperty(display, root, XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False),
                  XA_WINDOW, 32, PropModeReplace, (unsigned char*)&root, 1);
  XChangeProperty(display, root, XInternAtom(display, "_NET_SUPPORTED", False), XA_ATOM, 32,
                  PropModeReplace, (unsigned char*)&supported, 1);
  XChangeProperty(display, root, XInternAtom(display, "_NET_CURRENT_DESKTOP", False),
                  XA_CARDINAL, 32, PropModeReplace, (unsigned char*)&desktop, 1);
  XChangeProperty(display, root, supported, XA_CARDINAL, 32, PropModeReplace,
                  (unsigned char*)area, 4);
  XSync(display, False);
  return 0;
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
  else if (argc == 6 && strcmp(argv[1], "workarea") == 0)
    status = set_workarea(display, atol(argv[2]), atol(argv[3]), atol(argv[4]), atol(argv[5]));
  else
    fprintf(stderr, "usage: x_helper close TITLE | workarea X Y W H\n");
  XCloseDisplay(display);
  return status;
}
