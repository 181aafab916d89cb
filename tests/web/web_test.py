#!/usr/bin/env python3
"""The game's page in a real browser: Debian's Chromium headless (software WebGL) driven by
chromedriver, served from a loopback port.

1. The level script (level.txt, seed 7, 540 x 960) runs on the page and in the native
   headless build: the control, stage, store and scene events must be the same, in order, and
   the shots of the start area and the share panel must not be blank and must match the
   native ones within MEAN_DIFF / FAR_FRACTION.
2. The same level is played on the page by dispatched touch events at the points where the
   native run's fingers went (start, a colour, the sticker dragged on, paint until Next shows,
   the catwalk, the photo, the next level), each step waiting on the page's trace; the stages
   come in order, the share panel shows, and after the saves reached IndexedDB a reload starts
   at the saved level with the saved coins.
3. Pages that cannot start (no WebGL 2, damaged data, storage refused) say so in one line on
   the page and the console; with storage refused the game plays on.

Exit 0 passed, 1 failed, 77 skipped (no Chromium, chromedriver or emscripten).
"""

import argparse
import base64
import collections
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import urllib.parse

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402
import pngdiff  # noqa: E402

SEED = 7
WIDTH, HEIGHT = 540, 960
DT = 1.0 / 60
# The page draws with SwiftShader and its own text rasteriser, the native build with llvmpipe
# and the system's: edges and glyphs differ by a pixel here and there, the picture does not
# (measured with the page's text face: a mean of 0.5-0.6 and 0.4-0.5 % of the pixels off; the
# limits are some three to four times that).
MEAN_DIFF = 2.0       # mean absolute difference per channel, 0..255
FAR_OFF = 48          # a pixel is "off" when a channel differs by more than this
FAR_FRACTION = 0.015  # at most this share of the pixels off
MIN_COLOURS = 16      # a blank or one-colour frame has far fewer
# The events the two runs must agree on, in order: what the player did and what the game
# kept. Then the whole trace, frame for frame, but for each `file` line's bytes (the page's
# PNG encoder is its own, so a shot or the photo differs in size, not in width or height) and
# a shot's folder (each side writes its shots where it can).
COMPARED = ("control", "stage", "store", "scene")
# Controls and panels whose showing a touch step waits for.
SYNC_NAMES = re.compile(r"^(StartArea|CatwalkStage|ShareEndPanel|[A-Za-z]*Button|JeansColor\d+|"
                        r"Sticker\d+|PaintColor\d+)$")

failures = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what, flush=True)
    if not ok:
        failures.append(what)
    return ok


class Timeout(Exception):
    pass


class TotalTimeout(Exception):
    """The whole test's time is up (raised by its alarm, never caught by a step's retry)."""


def parse_trace(text):
    out = []
    for line in text.splitlines():
        line = line.strip()
        if line:
            try:
                out.append(json.loads(line))
            except ValueError:
                pass  # a line being written as we read
    return out


def key(e):
    ev = e.get("ev")
    if ev == "store":
        return ("store", "save") if e.get("save") else ("store", e.get("key"), e.get("value"))
    if ev == "control":
        return ("control", e.get("name"))
    return (ev, e.get("value", e.get("index")))


def compared(events):
    return [key(e) for e in events if e.get("ev") in COMPARED]


def comparable(events):
    out = []
    for e in events:
        if e.get("ev") == "file":
            e = {k: v for k, v in e.items() if k != "bytes"}
            if not re.match(r"^(data|cache|pictures)/", str(e.get("path", ""))):
                e["path"] = os.path.basename(str(e.get("path", "")))
        out.append(e)
    return out


def first_difference(a, b):
    for i in range(max(len(a), len(b))):
        x = a[i] if i < len(a) else None
        y = b[i] if i < len(b) else None
        if x != y:
            return i, x, y
    return None


# --- the native side ---------------------------------------------------------------------

def run_native(binary, script_template, work, web_dir):
    shots = os.path.join(work, "native-shots")
    os.makedirs(shots)
    # The page loads the ad settings served beside it into its data folder: the native run
    # gets the same, so both play with the same ad network (its banner takes the same room).
    data = os.path.join(work, "ndata")
    os.makedirs(data, mode=0o700)
    if os.path.exists(os.path.join(web_dir, "ads.json")):
        shutil.copyfile(os.path.join(web_dir, "ads.json"), os.path.join(data, "ads.json"))
    script = os.path.join(work, "native-level.txt")
    with open(script_template) as f, open(script, "w") as out:
        out.write(f.read().replace("@SHOTS@", shots))
    trace = os.path.join(work, "native.jsonl")
    record = os.path.join(work, "native-record.txt")
    cmd = [binary, "--headless", "--size", "%dx%d" % (WIDTH, HEIGHT), "--seed", str(SEED),
           "--script", script, "--trace", trace, "--record", record,
           "--data-dir", data, "--cache-dir", os.path.join(work, "ncache"),
           "--pictures-dir", os.path.join(work, "npictures")]
    r = subprocess.run(cmd, cwd=work, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                       timeout=600)
    if r.returncode != 0:
        raise RuntimeError("native run failed (%d): %s" % (r.returncode, r.stdout.decode()[-2000:]))
    with open(trace) as f:
        events = parse_trace(f.read())
    with open(record) as f:
        gestures = parse_recording(f.read())
    return events, gestures, shots


def parse_recording(text):
    """The recording's finger gestures: [[(t, x, y), ...] from down to up]."""
    gestures, current = [], None
    for line in text.splitlines():
        parts = line.split()
        if not parts or parts[0].startswith("#") or len(parts) < 2:
            continue
        t, cmd = float(parts[0]), parts[1]
        if cmd not in ("down", "move", "up"):
            continue
        rest = [float(v) for v in parts[2:4]]
        if cmd == "down":
            current = [(t, rest[0], rest[1])]
        elif cmd == "move" and current is not None:
            current.append((t, rest[0], rest[1]))
        elif cmd == "up" and current is not None:
            last = current[-1]
            current.append((t, rest[0], rest[1]) if rest else (t, last[1], last[2]))
            gestures.append(current)
            current = None
    return gestures


def script_steps(path):
    """The script's finger steps, in order: ("press", NAME) or ("drag", None)."""
    steps = []
    with open(path) as f:
        for line in f:
            parts = line.split("#", 1)[0].split()
            if len(parts) >= 2 and parts[1] == "press":
                steps.append(("press", parts[2]))
            elif len(parts) >= 2 and parts[1] in ("drag", "down"):
                steps.append(("drag", None))
    return steps


# --- the page ----------------------------------------------------------------------------

class Page:
    def __init__(self, b, server, query, deadline):
        self.b = b
        self.url = server.url + "index.html" + ("?" + query if query else "")
        self.deadline = deadline
        self.events = []

    def open(self):
        self.b.navigate(self.url)
        self.events = []

    def state(self):
        return self.b.run("""const d = window.denim; if (!d) return null;
            return {status: d.status || '', done: !!d.done, exitStatus: d.exitStatus,
                    frames: d.frames ? d.frames.length : 0, saves: d.saves || 0,
                    firstFrameAt: d.firstFrameAt === undefined ? null : d.firstFrameAt};""")

    def refresh(self):
        text = self.b.run("return window.denim && window.denim.trace ? window.denim.trace() : '';")
        self.events = parse_trace(text or "")
        return self.events

    def wait(self, what, test, seconds=120, poll=0.1):
        """Polls the trace until test(events) is true; fails on the page's status line."""
        end = min(time.monotonic() + seconds, self.deadline)
        while time.monotonic() < end:
            events = self.refresh()
            if test(events):
                return True
            s = self.state()
            if s and s["status"]:
                raise RuntimeError("the page failed while waiting for %s: %s" % (what, s["status"]))
            if s and s["done"]:
                if test(self.refresh()):
                    return True
                raise RuntimeError("the game ended (status %s) while waiting for %s" %
                                   (s["exitStatus"], what))
            time.sleep(poll)
        raise Timeout("no %s on the page within %d s" % (what, seconds))

    def read_file(self, path):
        data = self.b.run("try { return window.denim.readFile(arguments[0]); }"
                          " catch (e) { return null; }", path)
        return base64.b64decode(data) if data else None

    def area(self):
        """Where the game's 9:16 screen is on the page, in CSS pixels: x, y, w, h."""
        r = self.b.run("const c = document.querySelector('canvas'); if (!c) return null;"
                       " const r = c.getBoundingClientRect();"
                       " return [r.left, r.top, r.width, r.height];")
        if not r:
            raise RuntimeError("the page has no canvas")
        x, y, w, h = r
        aw = min(w, h * 9 / 16)
        ah = aw * 16 / 9
        return x + (w - aw) / 2, y + (h - ah) / 2, aw, ah


def count_visible(events, upto_t=None):
    c = collections.Counter()
    for e in events:
        if upto_t is not None and e.get("t", 0) > upto_t:
            break
        if e.get("ev") == "visible" and SYNC_NAMES.match(str(e.get("name", ""))):
            c[(e["name"], bool(e.get("on")))] += 1
    return c


def wait_frames(page, n):
    start = page.state()["frames"]
    end = time.monotonic() + 30
    while time.monotonic() < end and page.state()["frames"] < start + n:
        time.sleep(0.02)


# --- 1. the script on the page against the native run ------------------------------------

def script_run(server, work, native_events, native_shots, deadline):
    with open(os.path.join(os.path.dirname(__file__), "level.txt")) as f:
        text = f.read().replace("@SHOTS@", "/run")
    with open(os.path.join(work, "level.txt"), "w") as f:
        f.write(text)
    query = urllib.parse.urlencode({"script": "t/level.txt", "seed": SEED,
                                    "size": "%dx%d" % (WIDTH, HEIGHT)})
    with browser.Browser(WIDTH, HEIGHT) as b:
        try:
            script_page(b, server, query, native_events, native_shots, work, deadline)
        finally:
            show_console(b)


def script_page(b, server, query, native_events, native_shots, work, deadline):
    page = Page(b, server, query, deadline)
    page.open()
    started = time.monotonic()
    end = deadline
    while time.monotonic() < end:
        s = page.state()
        if s and s["status"]:
            raise RuntimeError("the page says: " + s["status"])
        if s and s["done"]:
            break
        time.sleep(0.5)
    else:
        raise Timeout("the script did not end on the page")
    print("     the script ran on the page in %.1f s" % (time.monotonic() - started))
    check(s["exitStatus"] == 0, "the page's script ended with status 0 (got %s)" %
          s["exitStatus"])
    events = page.refresh()
    keep_trace(work, "page-script.jsonl", events)
    mine, theirs = compared(events), compared(native_events)
    diff = first_difference(mine, theirs)
    if diff:
        print("     first difference at event %d: page %s, native %s" % diff)
    check(not diff, "the page's %s events are the native run's (%d events)" %
          ("/".join(COMPARED), len(theirs)))
    diff = first_difference(comparable(events), comparable(native_events))
    if diff:
        print("     first difference at line %d:\n       page   %s\n       native %s" % diff)
    check(not diff, "the page's trace is the native run's, frame for frame (%d lines; files "
          "but for their sizes)" % len(native_events))
    for name in ("start", "share"):
        compare_shot(page, name, os.path.join(native_shots, name + ".png"), work)


def show_console(b):
    """The page's errors and the game's own console lines, for a failure's reader."""
    lines = [l for l in b.console()
             if ("SEVERE" in l or "denim: " in l) and "favicon.ico" not in l]
    for line in lines[-20:]:
        print("     console: " + line[:300])


def compare_shot(page, name, native_path, work):
    data = page.read_file("/run/%s.png" % name)
    if not check(data is not None, "the page wrote its %s shot" % name):
        return
    with open(os.path.join(work, "page-%s.png" % name), "wb") as f:
        f.write(data)
    with open(native_path, "rb") as f:
        native = pngdiff.read_png(f.read())
    shot = pngdiff.read_png(data)
    check((shot[0], shot[1]) == (WIDTH, HEIGHT),
          "the %s shot is %dx%d (got %dx%d)" % (name, WIDTH, HEIGHT, shot[0], shot[1]))
    colours = pngdiff.distinct_colours(shot)
    check(colours >= MIN_COLOURS, "the %s shot is not blank (%d+ colours)" % (name, colours))
    if (shot[0], shot[1]) != (native[0], native[1]):
        return
    mean, far = pngdiff.compare(shot, native, FAR_OFF)
    check(mean <= MEAN_DIFF and far <= FAR_FRACTION,
          "the %s shot matches the native one: mean difference %.2f (at most %.1f), %.2f%% of "
          "pixels off by more than %d (at most %.1f%%)" %
          (name, mean, MEAN_DIFF, 100 * far, FAR_OFF, 100 * FAR_FRACTION))


# --- 2. a level played by touch ----------------------------------------------------------

class Fingers:
    def __init__(self, page):
        self.page = page
        x, y, w, h = page.area()
        self.x, self.y, self.sx, self.sy = x, y, w / WIDTH, h / HEIGHT

    def css(self, px, py):
        return self.x + px * self.sx, self.y + py * self.sy

    def touch(self, kind, px=None, py=None):
        pts = [] if px is None else [(0,) + self.css(px, py)]
        self.page.b.touch(kind, pts)

    def tap(self, px, py):
        self.touch("touchStart", px, py)
        wait_frames(self.page, 2)  # the game sees the finger down in a frame, then up
        self.touch("touchEnd")

    def press(self, name, px, py):
        """Taps until the control fires: a control takes presses 0.35 s after it shows."""
        for _ in range(20):
            seen = len(self.page.refresh())
            self.tap(px, py)
            answer = []

            def answered(events):
                answer[:] = [e["ev"] for e in events[seen:]
                             if e.get("ev") in ("control", "guarded") and e.get("name") == name]
                return bool(answer)
            try:
                self.page.wait("%s pressed" % name, answered, seconds=10)
            except Timeout:
                continue
            if "control" in answer:
                return
            time.sleep(0.4)
        raise Timeout("%s never took a tap at %.0f,%.0f" % (name, px, py))

    def drag(self, points, until=None, limit=120):
        """Plays a recorded finger path at its own pace; with until, goes over it again until
        the trace has what until looks for."""
        t0, x0, y0 = points[0]
        self.touch("touchStart", x0, y0)
        end = time.monotonic() + limit
        while True:
            prev = t0
            for t, x, y in points[1:]:
                time.sleep(max(0.0, min(t - prev, 1.0)))
                prev = t
                self.touch("touchMove", x, y)
            if until is None or until(self.page.refresh()) or time.monotonic() > end:
                break
        self.touch("touchEnd")


def touch_run(server, native_events, steps, gestures, work, deadline):
    query = urllib.parse.urlencode({"seed": SEED})
    with browser.Browser(WIDTH, HEIGHT) as b:
        try:
            touch_page(b, server, query, native_events, steps, gestures, work, deadline)
        finally:
            show_console(b)


def touch_page(b, server, query, native_events, steps, gestures, work, deadline):
    page = Page(b, server, query, deadline)
    page.open()
    page.wait("the start area", lambda ev: count_visible(ev)[("StartArea", True)] >= 1, 90)
    fingers = Fingers(page)
    last_native_t = 0.0
    for (kind, name), gesture in zip(steps, gestures):
        down_t = gesture[0][0]
        need = count_visible(native_events, down_t + DT / 2)
        page.wait("what shows before %s" % (name or "the drag"),
                  lambda ev: all(count_visible(ev)[k] >= n for k, n in need.items()), 120)
        # The native run's pause since the last thing it waited for, in real time.
        synced = [e["t"] for e in native_events if e.get("ev") == "visible" and
                  e.get("t", 0) <= down_t + DT / 2 and SYNC_NAMES.match(str(e.get("name")))]
        since = max([last_native_t] + synced)
        time.sleep(min(max(down_t - since, 0.4), 5.0))
        if kind == "press":
            fingers.press(name, gesture[0][1], gesture[0][2])
        else:
            # What showed while the native finger was down (Next, after enough paint):
            # the page's finger goes over its path again until that shows there too.
            after = count_visible(native_events, gesture[-1][0] + DT / 2)
            shown = [k for k in after if after[k] > need[k]]
            fingers.drag(gesture, until=lambda ev: all(
                count_visible(ev)[k] >= after[k] for k in shown))
        last_native_t = gesture[-1][0]
        if name == "PhotoButton":
            page.wait("the photo", lambda ev: any(
                e.get("ev") == "file" and "shared img" in str(e.get("path")) for e in ev), 60)
            time.sleep(1.5)
            keep_screenshot(b, work)
    page.wait("the coins saved", lambda ev: any(
        e.get("ev") == "store" and e.get("key") == "coinSaveId" for e in ev), 60)
    events = page.refresh()
    keep_trace(work, "page-touch.jsonl", events)
    stages = [e["value"] for e in events if e.get("ev") == "stage"]
    native_stages = [e["value"] for e in native_events if e.get("ev") == "stage"]
    check(stages == native_stages, "the stages came in order: %s" % stages)
    check(count_visible(events)[("ShareEndPanel", True)] >= 1, "the share panel showed")
    level = [e["value"] for e in events if e.get("ev") == "store" and
             e.get("key") == "levelSaveId"]
    coins = [e["value"] for e in events if e.get("ev") == "store" and
             e.get("key") == "coinSaveId"]
    check(level == [2], "the next level was saved as level 2 (%s)" % level)
    check(len(coins) == 1 and coins[0] > 0, "the level's coins were saved (%s)" % coins)
    saves = sum(1 for e in events if e.get("ev") == "store" and e.get("save"))
    wait_saves(page, saves)

    page.open()  # a reload: only IndexedDB carries the store over
    page.wait("the reloaded HUD", lambda ev: any(
        e.get("ev") == "text" and e.get("name") == "LevelNumberText" for e in ev) and any(
        e.get("ev") == "text" and e.get("name") == "CoinsText" for e in ev), 90)
    events = page.refresh()
    first = {}
    for e in events:
        if e.get("ev") == "text":
            first.setdefault(e["name"], e["text"])
    check(first.get("LevelNumberText") == "Customer 2",
          "after the reload the level is the saved one (%s)" % first.get("LevelNumberText"))
    check(coins and first.get("CoinsText") == str(coins[0]),
          "after the reload the coins are the saved ones (%s)" % first.get("CoinsText"))
    prefs = page.read_file("/data/prefs.txt")
    text = prefs.decode(errors="replace") if prefs else ""
    check("levelSaveId=2\n" in text and coins and ("coinSaveId=%d\n" % coins[0]) in text,
          "the store on the page's disk holds them: %s" %
          " ".join(l for l in text.splitlines() if "SaveId" in l))


def wait_saves(page, saves):
    """Until every save reached IndexedDB: the page's count of them, or, as a save asked for
    while one is written is taken by the next, a count that has stood still for 2 s."""
    end = min(time.monotonic() + 30, page.deadline)
    last, since = -1, time.monotonic()
    while time.monotonic() < end:
        n = page.state()["saves"]
        if n >= saves or (n > 0 and n == last and time.monotonic() - since >= 2):
            return
        if n != last:
            last, since = n, time.monotonic()
        time.sleep(0.1)
    raise Timeout("%d of %d saves reached IndexedDB" % (max(last, 0), saves))


def keep_trace(work, name, events):
    with open(os.path.join(work, name), "w") as f:
        for e in events:
            f.write(json.dumps(e) + "\n")


def keep_screenshot(b, work):
    """Chromium's own screenshot of the page (the README's picture): DENIM_WEB_SCREENSHOT."""
    target = os.environ.get("DENIM_WEB_SCREENSHOT")
    png = b.screenshot_png()
    with open(os.path.join(work, "chromium-share.png"), "wb") as f:
        f.write(png)
    if target:
        shutil.copyfile(os.path.join(work, "chromium-share.png"), target)


# --- 3. pages that cannot load ----------------------------------------------------------

NO_WEBGL2 = """(() => { const get = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
    return kind === 'webgl2' ? null : get.call(this, kind, ...rest); }; })();"""
NO_STORAGE = """IDBFactory.prototype.open = function () {
  throw new DOMException('The user denied permission to access the database.', 'SecurityError');
};"""


def damaged_copies(web_dir, work):
    """Two copies of the page: one with its data cut short, one with a byte of it changed."""
    folders = {}
    for name, damage in (("short", lambda b: b[:len(b) // 2]),
                         ("flipped", lambda b: b[:len(b) // 2] + bytes([b[len(b) // 2] ^ 0x55]) +
                          b[len(b) // 2 + 1:])):
        folder = os.path.join(work, name)
        os.makedirs(folder)
        for f in os.listdir(web_dir):
            src = os.path.join(web_dir, f)
            if os.path.isfile(src) and f != "denim.data":
                os.symlink(src, os.path.join(folder, f))
        with open(os.path.join(web_dir, "denim.data"), "rb") as f:
            data = damage(f.read())
        with open(os.path.join(folder, "denim.data"), "wb") as f:
            f.write(data)
        folders[name] = folder
    return folders


def failure_runs(web_dir, work, deadline):
    """Each failure to load is one line on the page (#status) and on the console, never a
    blank page; refused storage is said and the game plays on."""
    folders = damaged_copies(web_dir, work)
    server = browser.Server(web_dir, {"/" + n: f for n, f in folders.items()})
    cases = [  # what, page, script run before the page's, words of the line, plays on
        ("no WebGL 2", "index.html", NO_WEBGL2, "WebGL 2", False),
        ("data cut short", "short/index.html", None, "damaged", False),
        ("data with a changed byte", "flipped/index.html", None, "damaged", False),
        ("storage refused", "index.html", NO_STORAGE, "storage", True),
    ]
    try:
        with browser.Browser(WIDTH, HEIGHT) as b:
            for what, path, inject, words, plays in cases:
                added = None
                if inject:
                    added = b.cdp("Page.addScriptToEvaluateOnNewDocument", {"source": inject})
                b.navigate(server.url + path)
                line, shown, frames = "", "", 0
                end = min(time.monotonic() + 60, deadline)
                while time.monotonic() < end:
                    line, shown, frames = b.run("""const el = document.getElementById('status');
                        const d = window.denim || {};
                        return [d.status || '', el && !el.hidden ? el.textContent : '',
                                d.frames ? d.frames.length : 0];""")
                    if line and (not plays or frames > 0):
                        break
                    time.sleep(0.2)
                said = [l for l in b.console() if "denim: " in l and line and line[:40] in l]
                check(bool(line) and shown == line and words.lower() in line.lower() and
                      len(said) == 1,
                      "%s: one line on the page and the console (%r)" % (what, line))
                if plays:
                    check(frames > 0, "%s: the game plays on (%d frames)" % (what, frames))
                if added:
                    b.cdp("Page.removeScriptToEvaluateOnNewDocument",
                          {"identifier": added["identifier"]})
    finally:
        server.close()


# --- main --------------------------------------------------------------------------------

def ensure_web_build(source, web_dir, build):
    index = os.path.join(web_dir, "index.html")
    if build:
        script = os.path.join(source, "scripts", "web")
        if not os.access(script, os.X_OK):
            raise browser.Skip("no scripts/web to build the page with")
        if not shutil.which("em++"):
            raise browser.Skip("no emscripten (apt-get install emscripten)")
        r = subprocess.run([script, "--no-serve"], cwd=source, stdout=subprocess.PIPE,
                           stderr=subprocess.STDOUT, timeout=1800)
        if r.returncode != 0:
            raise RuntimeError("./scripts/web --no-serve failed: " + r.stdout.decode()[-3000:])
    for name in ("index.html", "denim.js", "denim.wasm"):
        if not os.path.exists(os.path.join(web_dir, name)):
            raise RuntimeError("the web build has no %s in %s" % (name, web_dir))
    return index


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--source", default=os.path.dirname(os.path.dirname(here)))
    ap.add_argument("--native", help="the native denim binary (default build/release/denim)")
    ap.add_argument("--web-dir", help="the page's folder (default SOURCE/build/web)")
    ap.add_argument("--no-build", action="store_true", help="use the page as it is")
    ap.add_argument("--timeout", type=int, default=int(os.environ.get("DENIM_WEB_TIMEOUT", 900)),
                    help="seconds for the test once the page is built")
    ap.add_argument("--keep", help="copy the traces and shots here")
    ap.add_argument("--only", choices=("script", "touch", "failures"))
    a = ap.parse_args()
    native = os.path.abspath(a.native or os.path.join(a.source, "build", "release", "denim"))
    web_dir = a.web_dir or os.path.join(a.source, "build", "web")

    def on_alarm(*_):
        raise TotalTimeout("the whole test took over %d s" % a.timeout)
    signal.signal(signal.SIGALRM, on_alarm)
    work = tempfile.mkdtemp(prefix="denim-web-test-")
    server = None
    try:
        browser.find_browser()
        ensure_web_build(a.source, web_dir, not a.no_build)
        signal.alarm(a.timeout)
        deadline = time.monotonic() + a.timeout - 10
        native_events, gestures, shots = run_native(native, os.path.join(here, "level.txt"),
                                                    work, web_dir)
        steps = script_steps(os.path.join(here, "level.txt"))
        if len(steps) != len(gestures):
            raise RuntimeError("the native recording has %d gestures for %d steps" %
                               (len(gestures), len(steps)))
        server = browser.Server(web_dir, {"/t": work})
        if a.only in (None, "script"):
            script_run(server, work, native_events, shots, deadline)
        if a.only in (None, "touch"):
            touch_run(server, native_events, steps, gestures, work, deadline)
        if a.only in (None, "failures"):
            failure_runs(web_dir, work, deadline)
    except browser.Skip as e:
        print("skipped: %s" % e)
        return browser.SKIP
    except (Timeout, TotalTimeout, RuntimeError, browser.WebDriverError, OSError, ValueError) as e:
        failures.append(str(e))
        print("FAIL " + str(e))
    finally:
        signal.alarm(0)
        if server:
            server.close()
        if a.keep:
            shutil.copytree(work, a.keep, dirs_exist_ok=True)
        shutil.rmtree(work, ignore_errors=True)
    if failures:
        print("%d failure(s)" % len(failures))
        return 1
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
