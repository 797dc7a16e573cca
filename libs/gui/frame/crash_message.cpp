/*
 * Shows a small dialog drawn directly with Xlib, on a display connection of its own, and blocks
 * until it is answered. The text is measured first because the window's fixed size follows from
 * it; the hints and event mask are set before the window is mapped. After that a single loop
 * handles the events, repainting everything when exposed and ending on OK, an answering key or the
 * window manager's close. It returns 0 once answered and 1 if no display could be opened.
 */
#include "gui/frame/crash_message.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace vx::gui {
namespace {

constexpr int kPadding = 18;
constexpr int kIconSize = 32;
constexpr int kMinWidth = 320;

// The core font draws single bytes: a path's other characters show as "?".
std::string drawable(std::string_view text) {
  std::string out;
  for (const char c : text) out += (static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7f) ? c : '?';
  return out;
}

int text_width(XFontStruct* font, const std::string& text) {
  // Without a font, 7 pixels a character stand in for the measure: "OK" counts as 14.
  return font ? XTextWidth(font, text.data(), static_cast<int>(text.size())) : static_cast<int>(text.size()) * 7;
}

unsigned long colour(Display* display, const char* name, unsigned long fallback) {
  XColor shown, exact;
  const Colormap map = DefaultColormap(display, DefaultScreen(display));
  // Allocation fails for an unknown name or a full colour map; the fallback pixel then keeps the
  // dialog drawable.
  return XAllocNamedColor(display, map, name, &shown, &exact) ? shown.pixel : fallback;
}

void set_atom_property(Display* display, Window window, const char* property, const char* value) {
  const Atom atom = XInternAtom(display, value, False);
  // For format 32 Xlib reads an array of C longs, whatever their size, and an Atom is an unsigned
  // long, so its address can be passed as it is.
  XChangeProperty(display, window, XInternAtom(display, property, False), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&atom), 1);
}

}  // namespace

int show_crash_message_box(std::string_view report_path) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 1;
  // A refused request (the focus asked for before the window shows, say) must not end the box unanswered.
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  const int screen = DefaultScreen(display);
  // Null if the server has no such font, hence the checks wherever `font` is used.
  XFontStruct* font = XLoadQueryFont(display, "fixed");
  const std::vector<std::string> lines = report_path.empty()
                                             ? std::vector<std::string>{"Click OK to Terminate"}
                                             : std::vector<std::string>{"Click OK to Terminate", drawable(report_path)};
  const int ascent = font ? font->ascent : 11, line_height = font ? font->ascent + font->descent + 4 : 16;
  int text = 0;
  for (const std::string& line : lines) text = std::max(text, text_width(font, line));
  const int screen_width = DisplayWidth(display, screen), screen_height = DisplayHeight(display, screen);
  // Three paddings: left of the icon, between icon and text, and right of the text. A text of 400
  // gives 54 + 32 + 400 = 486. The inner max keeps the upper bound from falling below 320 on a
  // narrow screen, which std::clamp requires.
  const int width = std::clamp(kPadding * 3 + kIconSize + text, kMinWidth, std::max(kMinWidth, screen_width - 40));
  const int body = std::max(kIconSize, line_height * static_cast<int>(lines.size()));
  const int height = kPadding + body + kPadding + kCrashOkHeight + kCrashOkMargin;

  const unsigned long white = WhitePixel(display, screen), black = BlackPixel(display, screen);
  const Window window =
      XCreateSimpleWindow(display, RootWindow(display, screen), (screen_width - width) / 2,
                          (screen_height - height) / 2, static_cast<unsigned>(width), static_cast<unsigned>(height), 1,
                          black, colour(display, "gray94", white));
  XStoreName(display, window, "Vextrel");
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  // The 7 is the name's length in bytes and must follow any change to it.
  XChangeProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), utf8, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>("Vextrel"), 7);
  XClassHint class_hint{const_cast<char*>("vextrel-crash"), const_cast<char*>("Vextrel")};
  XSetClassHint(display, window, &class_hint);
  // A fixed-size dialog kept above the other windows.
  XSizeHints* size = XAllocSizeHints();
  size->flags = PMinSize | PMaxSize;
  size->min_width = size->max_width = width;
  size->min_height = size->max_height = height;
  XSetWMNormalHints(display, window, size);
  XFree(size);
  set_atom_property(display, window, "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DIALOG");
  // Window managers read this property as the window is mapped; once it is mapped, a change must
  // be asked for by a client message instead.
  set_atom_property(display, window, "_NET_WM_STATE", "_NET_WM_STATE_ABOVE");
  Atom close = XInternAtom(display, "WM_DELETE_WINDOW", False);
  // With this protocol the close button sends a ClientMessage that the loop can answer, instead of
  // the window manager cutting the connection.
  XSetWMProtocols(display, window, &close, 1);
  // StructureNotifyMask brings the MapNotify on which the focus is taken. Selected before mapping,
  // or the first events would be missed.
  XSelectInput(display, window, ExposureMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask | StructureNotifyMask);

  GC gc = XCreateGC(display, window, 0, nullptr);
  if (font) XSetFont(display, gc, font->fid);
  const unsigned long red = colour(display, "#c8322a", black), button = colour(display, "gray82", white);
  const int ok_x = (width - kCrashOkWidth) / 2, ok_y = height - kCrashOkMargin - kCrashOkHeight;
  const auto on_ok = [&](int x, int y) {
    return x >= ok_x && x < ok_x + kCrashOkWidth && y >= ok_y && y < ok_y + kCrashOkHeight;
  };
  const auto paint = [&] {
    // The stop icon: a red disc with a white cross.
    XSetForeground(display, gc, red);
    // X counts angles in 64ths of a degree, so 360 * 64 is the full disc.
    XFillArc(display, window, gc, kPadding, kPadding, kIconSize, kIconSize, 0, 360 * 64);
    XSetForeground(display, gc, white);
    XSetLineAttributes(display, gc, 3, LineSolid, CapRound, JoinRound);
    const int a = kPadding + 10, b = kPadding + kIconSize - 10;
    XDrawLine(display, window, gc, a, a, b, b);
    XDrawLine(display, window, gc, a, b, b, a);
    // Back to a thin line, or the button's border would be drawn 3 wide.
    XSetLineAttributes(display, gc, 1, LineSolid, CapButt, JoinMiter);
    XSetForeground(display, gc, black);
    const int x = kPadding * 2 + kIconSize;
    for (std::size_t i = 0; i < lines.size(); ++i)
      XDrawString(display, window, gc, x, kPadding + ascent + static_cast<int>(i) * line_height, lines[i].data(),
                  static_cast<int>(lines[i].size()));
    XSetForeground(display, gc, button);
    XFillRectangle(display, window, gc, ok_x, ok_y, kCrashOkWidth, kCrashOkHeight);
    XSetForeground(display, gc, black);
    // XDrawRectangle covers one pixel more than the width and height given, so 1 is taken off to
    // keep the border on the filled area.
    XDrawRectangle(display, window, gc, ok_x, ok_y, kCrashOkWidth - 1, kCrashOkHeight - 1);
    const std::string ok = "OK";
    XDrawString(display, window, gc, ok_x + (kCrashOkWidth - text_width(font, ok)) / 2,
                ok_y + (kCrashOkHeight + ascent) / 2 - 1, ok.data(), static_cast<int>(ok.size()));
  };

  XMapRaised(display, window);
  // A click counts when both press and release fall on OK, so sliding off the button before
  // letting go cancels it.
  bool pressed_on_ok = false, done = false;
  while (!done) {
    XEvent event;
    XNextEvent(display, &event);
    switch (event.type) {
      case MapNotify:
        // Brought to the front with the keyboard, so that Return answers it at once.
        XSetInputFocus(display, window, RevertToParent, CurrentTime);
        break;
      case Expose:
        // A count above zero means more exposures follow; painting at the last one avoids repeated
        // work.
        if (event.xexpose.count == 0) paint();
        break;
      case KeyPress: {
        const KeySym key = XLookupKeysym(&event.xkey, 0);
        done = key == XK_Return || key == XK_KP_Enter || key == XK_Escape || key == XK_space;
        break;
      }
      case ButtonPress: pressed_on_ok = event.xbutton.button == Button1 && on_ok(event.xbutton.x, event.xbutton.y); break;
      case ButtonRelease:
        done = pressed_on_ok && event.xbutton.button == Button1 && on_ok(event.xbutton.x, event.xbutton.y);
        pressed_on_ok = false;
        break;
      case ClientMessage:
        done = static_cast<Atom>(event.xclient.data.l[0]) == close;
        break;
      default: break;
    }
  }
  XFreeGC(display, gc);
  if (font) XFreeFont(display, font);
  XDestroyWindow(display, window);
  XCloseDisplay(display);
  return 0;
}

}  // namespace vx::gui
