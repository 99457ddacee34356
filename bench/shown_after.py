#!/usr/bin/env python3
"""Starts a program and prints "<mapped_ms> <painted_ms> <cpu_ms> <pid> <width>x<height>
<content_ms>" for the first top-level window whose name matches PATTERN on
the X display of $DISPLAY; the program keeps running.

 - mapped: the X server maps the window;
 - painted: every pixel of the window's area on the screen has been drawn
   since its map (by the window itself or by windows the program put over
   it, such as a splash), as the X server's damage reports on the root
   window tell it. A window drawn in parts counts once its last part is in.

 - cpu: the processor time all of the program's threads had used when the
   painted event was read (from /proc; on a loaded machine it scatters far
   less than the times on the clock).

 - width x height: the window's area that was painted, so that two programs
   compared are seen to have painted the same area.

 - content: with --content MARKER, the moment the program wrote a line
   holding MARKER to its output (which goes to LOG_FILE): the program writes
   it once the content the operator looks for has been painted and handed to
   the screen. The moment is when the line is read, within a few
   milliseconds of its writing; -1 without the option.

Mapped and painted come from the X server's events (libX11, libXdamage), read as they
arrive, so the figures hold no polling delay and compare the same thing for
any program. Times are milliseconds since the program was started.

Usage: shown_after.py [--content MARKER] PATTERN LOG_FILE COMMAND [ARGS...]
"""
import ctypes
import ctypes.util
import os
import re
import select
import subprocess
import sys
import time

DESTROY_NOTIFY = 17
MAP_NOTIFY = 19
SUBSTRUCTURE_NOTIFY_MASK = 1 << 19
DAMAGE_REPORT_RAW_RECTANGLES = 0
DAMAGE_NOTIFY = 0


class XMapEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                ("event", ctypes.c_ulong), ("window", ctypes.c_ulong),
                ("override_redirect", ctypes.c_int)]


class XRectangle(ctypes.Structure):
    _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short),
                ("width", ctypes.c_ushort), ("height", ctypes.c_ushort)]


class XDamageNotifyEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                ("drawable", ctypes.c_ulong), ("damage", ctypes.c_ulong),
                ("level", ctypes.c_int), ("more", ctypes.c_int),
                ("timestamp", ctypes.c_ulong), ("area", XRectangle),
                ("geometry", XRectangle)]


class XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("xmap", XMapEvent),
                ("xdamage", XDamageNotifyEvent), ("pad", ctypes.c_long * 24)]


def load_x():
    x = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11") or "libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XDefaultRootWindow.restype = ctypes.c_ulong
    x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
    x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(XEvent)]
    x.XPending.argtypes = [ctypes.c_void_p]
    x.XFetchName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_char_p)]
    x.XConnectionNumber.argtypes = [ctypes.c_void_p]
    x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x.XFlush.argtypes = [ctypes.c_void_p]
    x.XGetGeometry.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong)] + \
        [ctypes.POINTER(ctypes.c_int)] * 2 + [ctypes.POINTER(ctypes.c_uint)] * 4
    x.XTranslateCoordinates.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong,
                                        ctypes.c_int, ctypes.c_int,
                                        ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int),
                                        ctypes.POINTER(ctypes.c_ulong)]
    damage = ctypes.cdll.LoadLibrary(ctypes.util.find_library("Xdamage") or "libXdamage.so.1")
    damage.XDamageQueryExtension.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                             ctypes.POINTER(ctypes.c_int)]
    damage.XDamageCreate.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int]
    damage.XDamageCreate.restype = ctypes.c_ulong
    return x, damage


def screen_rect(x, display, root, window):
    """The window's area in root coordinates, or None once it is gone."""
    r, gx, gy = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_int()
    w, h, border, depth = ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint()
    if not x.XGetGeometry(display, window, ctypes.byref(r), ctypes.byref(gx), ctypes.byref(gy),
                          ctypes.byref(w), ctypes.byref(h), ctypes.byref(border),
                          ctypes.byref(depth)):
        return None
    rx, ry, child = ctypes.c_int(), ctypes.c_int(), ctypes.c_ulong()
    if not x.XTranslateCoordinates(display, window, root, 0, 0, ctypes.byref(rx),
                                   ctypes.byref(ry), ctypes.byref(child)):
        return None
    return rx.value, ry.value, w.value, h.value


def cpu_ms(pid):
    """Processor time of all threads of `pid` so far, in milliseconds."""
    total = 0
    try:
        for task in os.listdir(f"/proc/{pid}/task"):
            with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                total += int(f.read().split()[0])
    except OSError:
        return -1
    return total / 1e6


class Coverage:
    """Which pixels of a rectangle damage has reached."""

    def __init__(self, rect):
        self.x, self.y, self.w, self.h = rect
        self.rows = [bytearray(self.w) for _ in range(self.h)]
        self.left = self.w * self.h

    def add(self, x, y, w, h):
        x0, x1 = max(x, self.x) - self.x, min(x + w, self.x + self.w) - self.x
        y0, y1 = max(y, self.y) - self.y, min(y + h, self.y + self.h) - self.y
        if x0 >= x1 or y0 >= y1:
            return
        ones = b"\x01" * (x1 - x0)
        for row in self.rows[y0:y1]:
            self.left -= row.count(0, x0, x1)
            row[x0:x1] = ones

    def full(self):
        return self.left == 0


def main():
    args = sys.argv[1:]
    marker = None
    if args[:1] == ["--content"] and len(args) > 1:
        marker, args = args[1].encode(), args[2:]
    if len(args) < 3:
        sys.exit(__doc__)
    pattern, log, command = re.compile(args[0]), args[1], args[2:]
    x, xdamage = load_x()
    # Windows that go away between their map and the name lookup (a splash)
    # raise errors that are of no interest here.
    handler_type = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
    ignore_errors = handler_type(lambda display, error: 0)
    x.XSetErrorHandler(ignore_errors)
    display = x.XOpenDisplay(None)
    if not display:
        sys.exit("no X display")
    root = x.XDefaultRootWindow(display)
    event_base, error_base = ctypes.c_int(), ctypes.c_int()
    if not xdamage.XDamageQueryExtension(display, ctypes.byref(event_base),
                                         ctypes.byref(error_base)):
        sys.exit("the X server has no DAMAGE extension")
    x.XSelectInput(display, root, SUBSTRUCTURE_NOTIFY_MASK)
    # Damage of the root window holds every window's drawing on the screen.
    xdamage.XDamageCreate(display, root, DAMAGE_REPORT_RAW_RECTANGLES)
    x.XSync(display, 0)
    # What happened so far, in the server's order: ("map", window, at),
    # ("gone", window, at) and ("damage", (x, y, w, h), at).
    happened = []
    event = XEvent()
    # Empties the X queue into `happened`.
    def read_events():
        while x.XPending(display):
            x.XNextEvent(display, ctypes.byref(event))
            now = time.monotonic()
            if event.type == MAP_NOTIFY:
                happened.append(("map", event.xmap.window, now))
            elif event.type == DESTROY_NOTIFY:
                # The destroyed window's id is in the same place as a mapped
                # one's; an id may be used again by a later window.
                happened.append(("gone", event.xmap.window, now))
            elif event.type == event_base.value + DAMAGE_NOTIFY:
                a = event.xdamage.area
                happened.append(("damage", (a.x, a.y, a.width, a.height), now))

    with open(log, "w") as out:
        t0 = time.monotonic()
        child = subprocess.Popen(command, stdout=out, stderr=subprocess.STDOUT,
                                 stdin=subprocess.DEVNULL)
    fd = x.XConnectionNumber(display)
    deadline = t0 + 60
    window = mapped_at = coverage = painted_at = None
    content_at = None if marker else t0 - 0.001
    output, read_so_far = open(log, "rb"), b""
    seen = 0
    while time.monotonic() < deadline:
        if child.poll() is not None:
            sys.exit("the program ended before its window was painted")
        select.select([fd], [], [], 0.005)
        read_events()
        if content_at is None:
            read_so_far += output.read()
            if marker in read_so_far:
                content_at = time.monotonic()
        if painted_at is not None:
            if content_at is not None:
                break
            continue
        if window is None:
            # A window is named before it is mapped; look again for late names.
            for i, h in enumerate(happened):
                if h[0] != "map" or ("gone", h[1]) in ((g[0], g[1]) for g in happened[i:]):
                    continue
                name = ctypes.c_char_p()
                if x.XFetchName(display, h[1], ctypes.byref(name)) and name.value and \
                        pattern.search(name.value.decode("utf-8", "replace")):
                    rect = screen_rect(x, display, root, h[1])
                    if rect and rect[2] > 0 and rect[3] > 0:
                        window, mapped_at, coverage, seen = h[1], h[2], Coverage(rect), i + 1
                        break
            if window is None:
                continue
        for kind, what, at in happened[seen:]:
            if kind == "damage":
                coverage.add(*what)
                if coverage.full():
                    painted_at, cpu = at, cpu_ms(child.pid)
                    break
        seen = len(happened)
    else:
        child.kill()
        sys.exit("no window mapped and painted within 60 s" if window is None else
                 f"window mapped but {coverage.left} of its pixels not painted within 60 s"
                 if painted_at is None else "the content was not painted within 60 s")
    print(f"{(mapped_at - t0) * 1000:.0f} {(painted_at - t0) * 1000:.0f} {cpu:.0f} {child.pid} "
          f"{coverage.w}x{coverage.h} {(content_at - t0) * 1000:.0f}")


if __name__ == "__main__":
    main()
