"""The three browser engines learners use, each behind one small interface,
so that a suite drives a page the same way in all of them:

  chromium  Debian's chromium and chromedriver, through Selenium
  webkit    Debian's WebKitWebDriver (WebKitGTK's MiniBrowser), through
            Selenium, under Xvfb when there is no display
  firefox   Debian's firefox-esr over WebDriver BiDi, through puppeteer-core
            in a small node bridge (firefox-driver.mjs) spoken to in JSON lines

Every driver and browser runs in a process group of its own, ended with the
engine: a browser may outlive the driver that started it.  Chromium and
Firefox save downloads, unasked, into a folder of the engine's own
(downloads); WebKit's driver has no such setting (downloads is None).

Keys are typed as text: "\\n" is Enter, "\\b" Backspace, "\\t" Tab, UP, DOWN
and LEFT the arrow keys, ESCAPE Escape; ctrl("d") is Ctrl-D.  Typing and
pasting go to whatever has the focus, as a user's do.  Chromium also speaks the DevTools protocol (cdp()),
through which a test emulates a touch device and its on-screen keyboard.
"""

import json
import os
import queue
import shutil
import signal
import socket
import subprocess
import tempfile
import threading
import time
from pathlib import Path

ENGINES = ["chromium", "webkit", "firefox"]
HERE = Path(__file__).resolve().parent
# Debian's Chromium, which Lighthouse starts too.
CHROMIUM = "/usr/bin/chromium"

# The arrow keys, Home, End and Escape, in typed text.
UP = "\u2191"
DOWN = "\u2193"
LEFT = "\u2190"
RIGHT = "\u2192"
HOME = "\u21f1"
END = "\u21f2"
ESCAPE = "\u238b"

# How long a driver may take to start, and a page to load or any other
# command of a driver to answer.
START_TIMEOUT = 60


def end_group(process):
    """Ends a process and all it started in its group, then reaps it."""
    try:
        os.killpg(process.pid, signal.SIGTERM)
    except ProcessLookupError:
        pass
    try:
        process.wait(timeout=5)
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        process.wait()


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def wait_connectable(process, port):
    deadline = time.monotonic() + START_TIMEOUT
    while time.monotonic() < deadline:
        if process.poll() is not None:
            return False
        try:
            socket.create_connection(("127.0.0.1", port), timeout=1).close()
            return True
        except OSError:
            time.sleep(0.05)
    raise TimeoutError(f"{process.args[0]} did not listen on port {port}")


class Xvfb:
    """A virtual display, for a browser that has no headless mode."""

    def __init__(self):
        read, write = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", "1920x1200x24", "-nolisten", "tcp"],
            pass_fds=[write], start_new_session=True,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as pipe:
            number = pipe.readline().strip()
        if not number:
            end_group(self.process)
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number

    def close(self):
        end_group(self.process)


# Where a click on the element SELECTOR lands, once it is in view: the
# middle of its first box's part in the window, as WebDriver clicks, and
# the start of what stands there instead of it, if anything does.
CLICKED_AT = """(() => {
    const clicked = document.querySelector(SELECTOR);
    const seen = () => {
        const box = clicked.getClientRects()[0];
        const left = Math.max(box.left, 0), right = Math.min(box.right, innerWidth);
        const top = Math.max(box.top, 0), bottom = Math.min(box.bottom, innerHeight);
        return right > left && bottom > top ? [(left + right) / 2, (top + bottom) / 2] : null;
    };
    const point = seen() || (clicked.scrollIntoView({block: 'end', inline: 'nearest'}), seen());
    const there = document.elementFromPoint(...point);
    return [...point, clicked.contains(there) ? null : there ? there.outerHTML.slice(0, 80) : 'nothing'];
})()"""


class SeleniumEngine:
    """A WebDriver server of Debian's, started by us in its own group, and
    Selenium's remote client to it."""

    downloads = None
    # The narrowest viewport the engine's window takes, in CSS px.
    narrowest = 0
    # Whether its window has the focus, so that the focused element
    # matches :focus and shows its focus ring.
    window_has_focus = True
    # Whether Enter and Space typed on a focused button press it.
    keys_press_buttons = True
    # Whether its window comes to a new size a while after the size it
    # reached first (a window manager's own step).
    settles_late = False

    def __init__(self, name, command, options, env=None):
        from selenium import webdriver
        from selenium.webdriver.remote.remote_connection import RemoteConnection

        # A driver that stops answering fails its command, not the suite's
        # time limit.
        RemoteConnection.set_timeout(START_TIMEOUT)
        self.name = name
        self.server = None
        self.profile = tempfile.mkdtemp(prefix=f"palindrome-{name}-")
        # Whatever fails on the way, the server and the profile go with it.
        try:
            for _attempt in range(3):
                port = free_port()
                self.server = subprocess.Popen(
                    [*command, f"--port={port}"], env=env, start_new_session=True,
                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                # Another process may have taken the port in the meantime.
                if wait_connectable(self.server, port):
                    break
                end_group(self.server)
            else:
                raise RuntimeError(f"{command[0]} did not start")
            self.driver = webdriver.Remote(command_executor=f"http://127.0.0.1:{port}",
                                           options=options(self.profile))
            self.driver.set_script_timeout(30)
        except BaseException:
            self.close()
            raise

    def open(self, url):
        self.driver.get(url)

    def enter_frame(self):
        """Scripts and clicks go to the page's first frame from now on."""
        self.driver.switch_to.frame(0)

    def leave_frame(self):
        self.driver.switch_to.default_content()

    def js(self, expression):
        return self.driver.execute_script(f"return ({expression});")

    def type(self, text):
        from selenium.webdriver.common.action_chains import ActionChains
        from selenium.webdriver.common.keys import Keys

        named = {"\n": Keys.ENTER, "\b": Keys.BACKSPACE, UP: Keys.ARROW_UP, DOWN: Keys.ARROW_DOWN,
                 LEFT: Keys.ARROW_LEFT, RIGHT: Keys.ARROW_RIGHT, HOME: Keys.HOME, END: Keys.END,
                 ESCAPE: Keys.ESCAPE, "\t": Keys.TAB}
        ActionChains(self.driver).send_keys("".join(named.get(key, key) for key in text)).perform()

    def ctrl(self, letter):
        from selenium.webdriver.common.action_chains import ActionChains
        from selenium.webdriver.common.keys import Keys

        ActionChains(self.driver).key_down(Keys.CONTROL).send_keys(letter).key_up(Keys.CONTROL).perform()

    def paste(self, text):
        """A paste event with text, as the browser sends it on a paste: a
        driver cannot reach this browser's clipboard."""
        self.js(f"""(() => {{
            const data = new DataTransfer();
            data.setData("text/plain", {json.dumps(text)});
            document.activeElement.dispatchEvent(
                new ClipboardEvent("paste", {{clipboardData: data, bubbles: true, cancelable: true}}));
            return true;
        }})()""")

    def click(self, selector):
        """A mouse's click at the middle of what selector finds, brought
        into view as a driver brings it; fails where something else stands
        over that point.  (The driver's own element click does the same,
        but waits a quarter of a second for nothing.)"""
        x, y, over = self.js(CLICKED_AT.replace("SELECTOR", json.dumps(selector)))
        if over is not None:
            raise AssertionError(f"a click on {selector} would land on {over}")
        self.click_at(x, y)

    def find_accessible(self, role, name):
        """The id of the element that the browser's accessibility tree gives
        this role and name, or None."""
        from selenium.common.exceptions import WebDriverException
        from selenium.webdriver.common.by import By

        for element in self.driver.find_elements(By.CSS_SELECTOR, "[id]"):
            try:
                if (element.aria_role, element.accessible_name) == (role, name):
                    return element.get_attribute("id")
            except WebDriverException:  # WebKit's driver, for an element not shown
                pass
        return None

    def click_at(self, x, y):
        """A click at a point of the viewport, in CSS pixels."""
        from selenium.webdriver.common.actions.action_builder import ActionBuilder

        actions = ActionBuilder(self.driver, duration=0)
        actions.pointer_action.move_to_location(round(x), round(y)).click()
        actions.perform()

    def double_click(self, x, y):
        """A double click at a point of the viewport, in CSS pixels."""
        from selenium.webdriver.common.actions.action_builder import ActionBuilder

        actions = ActionBuilder(self.driver, duration=0)
        actions.pointer_action.move_to_location(round(x), round(y)).double_click()
        actions.perform()

    def resize(self, width, height):
        """Sets the size of the page's viewport in CSS pixels, or as near as
        the browser allows."""
        outer = self.driver.get_window_size()
        inner = self.js("[window.innerWidth, window.innerHeight]")
        self.driver.set_window_size(width + outer["width"] - inner[0], height + outer["height"] - inner[1])

    def close(self):
        try:
            if hasattr(self, "driver"):
                self.driver.quit()
        finally:
            if self.server is not None:
                end_group(self.server)
            shutil.rmtree(self.profile, ignore_errors=True)
            if self.downloads:
                shutil.rmtree(self.downloads, ignore_errors=True)


class Chromium(SeleniumEngine):
    """Debian's chromium, headless, with the DevTools protocol at hand."""

    def __init__(self):
        from selenium import webdriver

        self.downloads = tempfile.mkdtemp(prefix="palindrome-chromium-downloads-")

        def options(profile):
            chosen = webdriver.ChromeOptions()
            chosen.binary_location = CHROMIUM
            chosen.add_experimental_option("prefs", {"download.default_directory": self.downloads,
                                                     "download.prompt_for_download": False})
            for argument in ("--headless=new", "--no-sandbox", "--disable-gpu",
                             "--disable-background-networking", "--disable-component-update",
                             "--disable-sync", "--no-first-run", "--window-size=1024,768",
                             f"--user-data-dir={profile}"):
                chosen.add_argument(argument)
            return chosen

        try:
            super().__init__("chromium", ["/usr/bin/chromedriver"], options)
        except BaseException:
            shutil.rmtree(self.downloads, ignore_errors=True)
            raise
        # Selenium's remote client knows Chromium's own command only by name.
        self.driver.command_executor._commands["executeCdpCommand"] = (
            "POST", "/session/$sessionId/goog/cdp/execute")

    def cdp(self, method, **params):
        """A command of the DevTools protocol; returns its result."""
        return self.driver.execute("executeCdpCommand", {"cmd": method, "params": params})["value"]

    def emulate(self, width, height, touch):
        """A device's screen: a touch screen (with the mobile viewport and
        pointer a phone or tablet has) or none; emulate(None, None, False)
        gives the desktop back."""
        if width is None:
            self.cdp("Emulation.clearDeviceMetricsOverride")
        else:
            self.cdp("Emulation.setDeviceMetricsOverride", width=width, height=height,
                     deviceScaleFactor=2 if touch else 1, mobile=touch)
        self.cdp("Emulation.setTouchEmulationEnabled", enabled=touch, maxTouchPoints=5 if touch else 1)

    def tap(self, x, y):
        """A finger's tap at a point of the viewport, in CSS pixels."""
        self.cdp("Input.dispatchTouchEvent", type="touchStart", touchPoints=[{"x": x, "y": y}])
        self.cdp("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])


class WebKit(SeleniumEngine):
    """WebKitGTK has no headless mode: without a display its browser cannot
    start, and the driver then waits without an error.  Its MiniBrowser's
    window goes no narrower than about 450 CSS px (narrowest)."""

    narrowest = 480
    settles_late = True

    def __init__(self):
        from selenium import webdriver

        self.xvfb = None
        env = dict(os.environ)
        if not env.get("DISPLAY"):
            self.xvfb = Xvfb()
            env["DISPLAY"] = self.xvfb.display

        def options(profile):
            chosen = webdriver.WebKitGTKOptions()
            # Selenium's defaults for WebKitGTK predate W3C capabilities.
            for old_name in ("platform", "version"):
                chosen._caps.pop(old_name, None)
            return chosen

        try:
            super().__init__("webkit", ["/usr/bin/WebKitWebDriver"], options, env=env)
        except Exception:
            if self.xvfb:
                self.xvfb.close()
            raise

    def close(self):
        try:
            super().close()
        finally:
            if self.xvfb:
                self.xvfb.close()


class Firefox:
    """firefox-esr through the node bridge.  puppeteer starts the browser in
    a group of its own; the bridge tells its process id, so that group is
    ended here too, whatever happens to the bridge.  A reply that does not
    come within START_TIMEOUT fails the call and ends the bridge."""

    narrowest = 0
    # Its headless window never has the focus here, so that no element
    # matches :focus.
    window_has_focus = False
    # Enter and Space reach a focused button here, but press it not.
    keys_press_buttons = False
    settles_late = False

    def __init__(self, node_modules):
        self.name = "firefox"
        self.downloads = tempfile.mkdtemp(prefix="palindrome-firefox-downloads-")
        self.bridge = subprocess.Popen(
            ["node", str(HERE / "firefox-driver.mjs")],
            env={**os.environ, "PALINDROME_NODE_MODULES": str(node_modules)},
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, start_new_session=True)
        # The bridge's replies, a line each, read beside the calls that wait
        # for them; None once it has ended.
        self.replies = queue.Queue()
        threading.Thread(target=self._read_replies, daemon=True).start()
        self.browser_pid = None
        try:
            self.browser_pid = self.call("start", downloads=self.downloads)
        except BaseException:
            self.close()
            raise

    def _read_replies(self):
        for line in self.bridge.stdout:
            self.replies.put(line)
        self.replies.put(None)

    def call(self, op, **arguments):
        self.bridge.stdin.write(json.dumps({"op": op, **arguments}) + "\n")
        self.bridge.stdin.flush()
        try:
            reply = self.replies.get(timeout=START_TIMEOUT)
        except queue.Empty:
            end_group(self.bridge)
            raise TimeoutError(f"the firefox bridge did not answer {op} within {START_TIMEOUT} s") from None
        if reply is None:
            raise RuntimeError(f"the firefox bridge ended during {op}")
        reply = json.loads(reply)
        if "error" in reply:
            raise RuntimeError(f"firefox: {op}: {reply['error']}")
        return reply.get("value")

    def open(self, url):
        self.call("open", url=url)

    def enter_frame(self):
        self.call("frame")

    def leave_frame(self):
        self.call("top")

    def js(self, expression):
        return self.call("eval", expression=expression)

    def type(self, text):
        self.call("type", text=text)

    def ctrl(self, letter):
        self.call("ctrl", key=letter)

    def paste(self, text):
        """Through the clipboard and Ctrl-V: Firefox empties the data of a
        paste event that a page makes itself."""
        self.js(f"navigator.clipboard.writeText({json.dumps(text)}).then(() => true)")
        self.ctrl("v")

    def click(self, selector):
        self.call("click", selector=selector)

    def find_accessible(self, role, name):
        return self.call("find_accessible", role=role, name=name)

    def click_at(self, x, y):
        self.call("click_at", x=x, y=y)

    def double_click(self, x, y):
        self.call("double_click", x=x, y=y)

    def resize(self, width, height):
        self.call("resize", width=width, height=height)

    def close(self):
        closed = False
        try:
            if self.bridge.poll() is None:
                self.call("close")
                closed = True
        except (RuntimeError, OSError, ValueError):
            pass
        finally:
            if self.browser_pid and not closed:
                try:
                    os.killpg(self.browser_pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
            end_group(self.bridge)
            shutil.rmtree(self.downloads, ignore_errors=True)


def start(name, node_modules=None):
    if name == "chromium":
        return Chromium()
    if name == "webkit":
        return WebKit()
    if name == "firefox":
        return Firefox(node_modules)
    raise ValueError(name)
