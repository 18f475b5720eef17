/* Waits until the top-level window with the given title shows more than two colours (the page
 * has painted, not only its background) and prints the milliseconds since START_MS (epoch
 * milliseconds). Polls every 10 ms: an `import` and `convert` per poll took ~100 ms, too coarse
 * beside a start-up of about a second. Usage: paint_wait TITLE START_MS */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static long long now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_REALTIME, &t);
  return (long long)t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

static Window find_window(Display* display, Window from, const char* title) {
  char* name = NULL;
  if (XFetchName(display, from, &name) && name) {
    int same = strcmp(name, title) == 0;
    XFree(name);
    if (same) return from;
  }
  Window root, parent, *children = NULL;
  unsigned int count = 0;
  Window found = 0;
  if (XQueryTree(display, from, &root, &parent, &children, &count)) {
    for (unsigned int i = 0; i < count && !found; ++i) found = find_window(display, children[i], title);
    if (children) XFree(children);
  }
  return found;
}

static int colours_above_two(Display* display, Window window) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
    return 0;
  XImage* image = XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
  if (!image) return 0;
  unsigned long seen[2];
  int distinct = 0, more = 0;
  for (int y = 0; y < image->height && !more; ++y)
    for (int x = 0; x < image->width && !more; ++x) {
      unsigned long pixel = XGetPixel(image, x, y);
      int known = 0;
      for (int i = 0; i < distinct; ++i) known |= seen[i] == pixel;
      if (known) continue;
      if (distinct == 2) more = 1;
      else seen[distinct++] = pixel;
    }
  XDestroyImage(image);
  return more;
}

static int ignore_errors(Display* display, XErrorEvent* event) {
  (void)display;
  (void)event;
  return 0;  /* the window may go away between finding and reading it */
}

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: paint_wait TITLE START_MS\n");
    return 2;
  }
  long long start = atoll(argv[2]);
  Display* display = XOpenDisplay(NULL);
  if (!display) return 1;
  XSetErrorHandler(ignore_errors);
  struct timespec pause = {0, 10 * 1000 * 1000};
  for (;;) {
    Window window = find_window(display, DefaultRootWindow(display), argv[1]);
    if (window && colours_above_two(display, window)) break;
    nanosleep(&pause, NULL);
  }
  printf("%lld\n", now_ms() - start);
  XCloseDisplay(display);
  return 0;
}
