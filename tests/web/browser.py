"""The pieces a browser test and the web benchmark share: the page's server on a loopback
port, Debian's chromedriver + Chromium headless (software WebGL), and a small WebDriver client
over its HTTP JSON protocol (stdlib only)."""

import base64
import functools
import http.server
import json
import os
import shutil
import signal
import socket
import subprocess
import tempfile
import threading
import time
import urllib.error
import urllib.request

SKIP = 77  # ctest's SKIP_RETURN_CODE


class Skip(Exception):
    """Something the test needs is not on this machine."""


def find_browser():
    """Chromium and its driver: $DENIM_CHROMIUM / $DENIM_CHROMEDRIVER, else on PATH."""
    chromium = os.environ.get("DENIM_CHROMIUM") or shutil.which("chromium") or shutil.which(
        "chromium-browser")
    driver = os.environ.get("DENIM_CHROMEDRIVER") or shutil.which("chromedriver")
    if not chromium or not os.access(chromium, os.X_OK):
        raise Skip("no chromium (apt-get install chromium, or set DENIM_CHROMIUM)")
    if not driver or not os.access(driver, os.X_OK):
        raise Skip("no chromedriver (apt-get install chromium-driver, or set DENIM_CHROMEDRIVER)")
    return chromium, driver


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class _Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript",
                      ".data": "application/octet-stream", ".txt": "text/plain",
                      ".json": "application/json"}

    def __init__(self, *args, roots, **kwargs):
        self._roots = roots
        super().__init__(*args, directory=roots["/"], **kwargs)

    def translate_path(self, path):
        # "/extra/NAME" serves a test's own folder beside the page (its scripts).
        clean = path.split("?", 1)[0].split("#", 1)[0]
        for prefix, root in self._roots.items():
            if prefix != "/" and clean.startswith(prefix + "/"):
                rel = clean[len(prefix) + 1:]
                if "/" in rel or rel in ("", ".", ".."):
                    return os.path.join(root, "\0")  # nothing below a test folder
                return os.path.join(root, rel)
        return super().translate_path(path)

    def end_headers(self):
        # A reload must fetch the page again, never a cached copy of another build.
        self.send_header("Cache-Control", "no-store")
        super().end_headers()

    def log_message(self, *args):
        pass


class Server:
    """The page's folder over HTTP on 127.0.0.1 and a free port, in a thread of this process."""

    def __init__(self, root, extra=None):
        roots = {"/": root}
        if extra:
            roots.update(extra)
        handler = functools.partial(_Handler, roots=roots)
        self._httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self._httpd.daemon_threads = True
        self.port = self._httpd.server_address[1]
        self.url = "http://127.0.0.1:%d/" % self.port
        self._thread = threading.Thread(target=self._httpd.serve_forever, daemon=True)
        self._thread.start()

    def close(self):
        self._httpd.shutdown()
        self._httpd.server_close()


class WebDriverError(Exception):
    pass


class Browser:
    """Chromium headless under chromedriver, one session, killed whole by close()."""

    def __init__(self, width=540, height=960, mobile=True, timeout=30):
        chromium, driver = find_browser()
        self._profile = tempfile.mkdtemp(prefix="denim-chromium-")
        self._log = open(os.path.join(self._profile, "chromedriver.log"), "w+")
        port = free_port()
        # Its own process group: close() ends chromedriver and every Chromium it started.
        self._driver = subprocess.Popen([driver, "--port=%d" % port, "--allowed-ips=127.0.0.1"],
                                        stdout=self._log, stderr=subprocess.STDOUT,
                                        start_new_session=True)
        self._base = "http://127.0.0.1:%d" % port
        self.session = None
        try:
            self._wait_driver(timeout)
            self._start(chromium, width, height, mobile)
        except BaseException:
            self.close()
            raise

    def _wait_driver(self, timeout):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self._driver.poll() is not None:
                raise WebDriverError("chromedriver exited: " + self.driver_log())
            try:
                if self._call("GET", "/status", timeout=2).get("ready"):
                    return
            except (OSError, WebDriverError):
                pass
            time.sleep(0.1)
        raise WebDriverError("chromedriver did not answer within %d s" % timeout)

    def _start(self, chromium, width, height, mobile):
        args = ["--headless", "--disable-gpu", "--enable-unsafe-swiftshader",
                "--use-angle=swiftshader", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", "--no-first-run",
                "--disable-default-apps", "--mute-audio", "--autoplay-policy=no-user-gesture-required",
                "--window-size=%d,%d" % (width, height),
                "--user-data-dir=" + os.path.join(self._profile, "profile")]
        if os.geteuid() == 0:
            args.append("--no-sandbox")  # Chromium refuses to start as root with its sandbox
        caps = {"capabilities": {"alwaysMatch": {
            "browserName": "chrome",
            "goog:chromeOptions": {"binary": chromium, "args": args},
            "goog:loggingPrefs": {"browser": "ALL"},
            "timeouts": {"script": 30000, "pageLoad": 60000}}}}
        value = self._call("POST", "/session", caps, timeout=60)
        self.session = value["sessionId"]
        # A phone's viewport: CSS pixels one to one with the game's screen, touch as its input.
        self.cdp("Emulation.setDeviceMetricsOverride",
                 {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": mobile})
        self.cdp("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})

    def _call(self, method, path, body=None, timeout=60):
        data = None if body is None else json.dumps(body).encode()
        req = urllib.request.Request(self._base + path, data=data, method=method,
                                     headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(req, timeout=timeout) as r:
                payload = json.loads(r.read() or b"{}")
        except urllib.error.HTTPError as e:
            try:
                payload = json.loads(e.read() or b"{}")
            except ValueError:
                payload = {}
            v = payload.get("value", {}) if isinstance(payload, dict) else {}
            raise WebDriverError("%s %s: %s %s" % (method, path, v.get("error", e.code),
                                                   str(v.get("message", ""))[:500])) from None
        return payload.get("value", payload) if isinstance(payload, dict) else payload

    def _s(self, method, path, body=None, timeout=60):
        return self._call(method, "/session/%s%s" % (self.session, path), body, timeout)

    def cdp(self, cmd, params=None):
        return self._s("POST", "/goog/cdp/execute", {"cmd": cmd, "params": params or {}})

    def navigate(self, url):
        self._s("POST", "/url", {"url": url}, timeout=90)

    def run(self, script, *args):
        """Runs JS in the page (a function body; `return` gives the value)."""
        return self._s("POST", "/execute/sync", {"script": script, "args": list(args)})

    def run_async(self, script, *args):
        """Runs JS whose last argument is the callback that gives the value."""
        return self._s("POST", "/execute/async", {"script": script, "args": list(args)})

    def console(self):
        """The console lines since the last call, as 'LEVEL text'."""
        try:
            entries = self._s("POST", "/se/log", {"type": "browser"})
        except WebDriverError:
            return []
        return ["%s %s" % (e.get("level"), e.get("message")) for e in entries or []]

    def screenshot_png(self):
        return base64.b64decode(self._s("GET", "/screenshot"))

    def touch(self, kind, points):
        """A touch event as a phone sends it: kind is touchStart, touchMove, touchEnd;
        points [(id, x, y)] in CSS pixels (touchEnd: the points still down)."""
        self.cdp("Input.dispatchTouchEvent", {
            "type": kind,
            "touchPoints": [{"x": x, "y": y, "id": i, "radiusX": 1, "radiusY": 1, "force": 1}
                            for i, x, y in points]})

    def driver_log(self):
        try:
            self._log.flush()
            self._log.seek(0)
            return self._log.read()[-4000:]
        except (OSError, ValueError):
            return ""

    def close(self):
        if self.session:
            try:
                self._call("DELETE", "/session/" + self.session, timeout=10)
            except (OSError, WebDriverError):
                pass
            self.session = None
        for sig in (signal.SIGTERM, signal.SIGKILL):
            try:
                os.killpg(self._driver.pid, sig)
            except ProcessLookupError:
                break
            try:
                self._driver.wait(timeout=5)
            except subprocess.TimeoutExpired:
                continue
            time.sleep(0.2)  # Chromium's children leave after the driver
        self._log.close()
        shutil.rmtree(self._profile, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
