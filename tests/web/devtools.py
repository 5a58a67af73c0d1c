"""Headless Chromium driven over its DevTools protocol on a pipe (--remote-debugging-pipe).

The browser reads commands from its descriptor 3 and writes replies and events to its descriptor
4, each message one JSON text ended by a NUL byte. One page is opened and attached in flat mode,
so that page commands carry its session id.
"""

import json
import os
import select
import subprocess
import tempfile
import time

# Flags that keep a headless browser from reaching out on its own (updates, sync, field trials).
QUIET_FLAGS = [
    "--headless",
    "--disable-gpu",
    "--disable-quic",
    "--no-first-run",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
]


class DevToolsError(Exception):
    pass


class Browser:
    """One Chromium process with one page; close() ends it and removes its profile."""

    def __init__(self, chromium, extra_flags=()):
        self.profile = tempfile.TemporaryDirectory(prefix="qelv-chromium-")
        to_browser_read, self._to_browser = os.pipe()
        self._from_browser, from_browser_write = os.pipe()
        flags = QUIET_FLAGS + [
            "--remote-debugging-pipe",
            "--user-data-dir=" + self.profile.name,
        ]
        if os.geteuid() == 0:
            flags.append("--no-sandbox")  # the sandbox refuses to run as root
        flags += list(extra_flags)

        def place_pipes():
            # Copies first, so that placing one end cannot close the other.
            read_end, write_end = os.dup(to_browser_read), os.dup(from_browser_write)
            os.dup2(read_end, 3)
            os.dup2(write_end, 4)

        self.log = tempfile.TemporaryFile()
        self.process = subprocess.Popen(
            [chromium] + flags + ["about:blank"],
            stdin=subprocess.DEVNULL,
            stdout=self.log,
            stderr=self.log,
            pass_fds=(3, 4),
            preexec_fn=place_pipes,
        )
        os.close(to_browser_read)
        os.close(from_browser_write)
        self._next_id = 0
        self._buffer = b""
        self.events = []  # events not yet taken, oldest first
        self.console = []  # console lines of the page, in order
        self.session = None
        targets = self.call("Target.getTargets")["targetInfos"]
        pages = [t for t in targets if t["type"] == "page"]
        if pages:
            target = pages[0]["targetId"]
        else:
            target = self.call("Target.createTarget", url="about:blank")["targetId"]
        self.session = self.call("Target.attachToTarget", targetId=target, flatten=True)["sessionId"]
        self.page("Runtime.enable")
        self.page("Page.enable")

    # -- messages --------------------------------------------------------------------------------

    def _send(self, method, params, session):
        self._next_id += 1
        message = {"id": self._next_id, "method": method, "params": params}
        if session is not None:
            message["sessionId"] = session
        data = json.dumps(message).encode() + b"\0"
        while data:
            written = os.write(self._to_browser, data)
            data = data[written:]
        return self._next_id

    def _receive(self, deadline):
        """The next message, or None when the deadline passes first."""
        while b"\0" not in self._buffer:
            left = deadline - time.monotonic()
            if left <= 0:
                return None
            ready, _, _ = select.select([self._from_browser], [], [], left)
            if not ready:
                return None
            chunk = os.read(self._from_browser, 1 << 20)
            if not chunk:
                raise DevToolsError("the browser closed its pipe:\n" + self.browser_log())
            self._buffer += chunk
        text, self._buffer = self._buffer.split(b"\0", 1)
        message = json.loads(text)
        if message.get("method") == "Runtime.consoleAPICalled":
            args = message["params"]["args"]
            self.console.append(" ".join(str(a.get("value", a.get("description", ""))) for a in args))
        elif message.get("method") == "Runtime.exceptionThrown":
            details = message["params"]["exceptionDetails"]
            self.console.append("exception: " + details.get("exception", {}).get("description", details["text"]))
        return message

    def _call(self, method, params, session, timeout):
        wanted = self._send(method, params, session)
        deadline = time.monotonic() + timeout
        while True:
            message = self._receive(deadline)
            if message is None:
                raise DevToolsError(f"no answer to {method} within {timeout} s")
            if message.get("id") == wanted:
                if "error" in message:
                    raise DevToolsError(f"{method}: {message['error']}")
                return message.get("result", {})
            if "method" in message:
                self.events.append(message)

    def call(self, method, timeout=30, **params):
        """A command to the browser itself."""
        return self._call(method, params, None, timeout)

    def page(self, method, timeout=30, **params):
        """A command to the page."""
        return self._call(method, params, self.session, timeout)

    def pump(self, seconds):
        """Takes the events that arrive within seconds."""
        deadline = time.monotonic() + seconds
        while True:
            message = self._receive(deadline)
            if message is None:
                return
            if "method" in message:
                self.events.append(message)

    # -- the page ----------------------------------------------------------------------------------

    def open(self, url, timeout=30):
        self.page("Page.navigate", url=url)
        deadline = time.monotonic() + timeout
        while not any(e["method"] == "Page.loadEventFired" for e in self.events):
            if time.monotonic() > deadline:
                raise DevToolsError(f"{url} did not load within {timeout} s")
            self.pump(0.1)
        self.events.clear()

    def evaluate(self, expression, timeout=30, gesture=False):
        """The value of a JavaScript expression in the page (awaited when it is a promise)."""
        result = self.page(
            "Runtime.evaluate",
            timeout=timeout,
            expression=expression,
            returnByValue=True,
            awaitPromise=True,
            userGesture=gesture,
        )
        if "exceptionDetails" in result:
            raise DevToolsError(f"{expression}: {result['exceptionDetails']}")
        return result["result"].get("value")

    def wait_for_console(self, needle, timeout, give_up_on=None):
        """The first console line holding needle (seen before or within timeout s), or None; None
        at once when a line holding give_up_on comes first."""
        deadline = time.monotonic() + timeout
        while True:
            for line in self.console:
                if needle in line:
                    return line
                if give_up_on is not None and give_up_on in line:
                    return None
            left = deadline - time.monotonic()
            if left <= 0:
                return None
            self.pump(min(left, 0.1))

    def click(self, x, y):
        for kind in ("mousePressed", "mouseReleased"):
            self.page("Input.dispatchMouseEvent", type=kind, x=x, y=y, button="left", clickCount=1)

    def key(self, key, code, key_code):
        for kind in ("keyDown", "keyUp"):
            self.page("Input.dispatchKeyEvent", type=kind, key=key, code=code, windowsVirtualKeyCode=key_code)

    def browser_log(self):
        self.log.seek(0)
        return self.log.read().decode(errors="replace")[-4000:]

    def close(self):
        try:
            self._send("Browser.close", {}, None)
            self.process.wait(timeout=10)
        except Exception:
            self.process.kill()
            self.process.wait()
        os.close(self._to_browser)
        os.close(self._from_browser)
        self.profile.cleanup()
