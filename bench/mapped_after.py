#!/usr/bin/env python3
"""Starts a program and prints "<milliseconds> <pid>" once a top-level window
whose name matches PATTERN is mapped on the X display of $DISPLAY; the program
keeps running. Waits on the X server's map events (through libX11), so the
figure holds no polling delay.

Usage: mapped_after.py PATTERN LOG_FILE COMMAND [ARGS...]
"""
import ctypes
import ctypes.util
import re
import subprocess
import sys
import time

DESTROY_NOTIFY = 17
MAP_NOTIFY = 19
SUBSTRUCTURE_NOTIFY_MASK = 1 << 19


class XMapEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                ("event", ctypes.c_ulong), ("window", ctypes.c_ulong),
                ("override_redirect", ctypes.c_int)]


class XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("xmap", XMapEvent), ("pad", ctypes.c_long * 24)]


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    pattern, log, command = re.compile(sys.argv[1]), sys.argv[2], sys.argv[3:]
    x = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11") or "libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XDefaultRootWindow.restype = ctypes.c_ulong
    x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
    x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(XEvent)]
    x.XPending.argtypes = [ctypes.c_void_p]
    x.XFetchName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_char_p)]
    x.XConnectionNumber.argtypes = [ctypes.c_void_p]
    # Windows that go away between their map and the name lookup (a splash)
    # raise errors that are of no interest here.
    handler_type = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
    ignore_errors = handler_type(lambda display, error: 0)
    x.XSetErrorHandler(ignore_errors)
    display = x.XOpenDisplay(None)
    if not display:
        sys.exit("no X display")
    x.XSelectInput(display, x.XDefaultRootWindow(display), SUBSTRUCTURE_NOTIFY_MASK)
    x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x.XSync(display, 0)
    with open(log, "w") as out:
        t0 = time.monotonic()
        child = subprocess.Popen(command, stdout=out, stderr=subprocess.STDOUT,
                                 stdin=subprocess.DEVNULL)
    mapped = []
    event = XEvent()
    deadline = t0 + 60
    while time.monotonic() < deadline:
        if child.poll() is not None:
            sys.exit("the program ended before its window was mapped")
        while x.XPending(display):
            x.XNextEvent(display, ctypes.byref(event))
            if event.type == MAP_NOTIFY:
                mapped.append((event.xmap.window, time.monotonic()))
            elif event.type == DESTROY_NOTIFY:
                # The destroyed window's id is in the same place as a mapped one's.
                mapped = [m for m in mapped if m[0] != event.xmap.window]
        # A window is named before it is mapped; look again for late names.
        for window, at in mapped:
            name = ctypes.c_char_p()
            if x.XFetchName(display, window, ctypes.byref(name)) and name.value:
                if pattern.search(name.value.decode("utf-8", "replace")):
                    print(f"{(at - t0) * 1000:.0f} {child.pid}")
                    return
        time.sleep(0.002)
    child.kill()
    sys.exit("no window within 60 s")


if __name__ == "__main__":
    main()
