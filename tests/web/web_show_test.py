#!/usr/bin/env python3
"""The web show in headless Chromium, served from 127.0.0.1 by scripts/web-site.py and driven over
the DevTools protocol:

- Live: the viewer's click starts the show; the sound device takes 44,100 frames a second; the
  heard song position moves at the pace of the capture tool's clock; the 4:3 picture is lit and
  letterboxed; Escape ends the show and the page says so.
- Silent: a page whose audio context stays suspended (no gesture) runs the show silently at the
  same pace.
- Failures and NoWebGl2: a page opened from the file system, a site without qelv.wasm or with a
  damaged one, and a browser without WebGL 2 each say what is wrong and what to try instead of
  "loading" for ever or offering a start that cannot work.
- Stepped: the stepped show renders, at the frame numbers of the capture tool's frames of each
  scene kind, pictures that match them (PSNR at least 35 dB), its line-mode polygons come out as
  lines, and it runs on to the end scene.

Use: web_show_test.py reference --at ORDER:ROW --name NAME [common options]   (renders the
     capture tool's frame NAME for Stepped)
     web_show_test.py CASE [common options]   (CASE: Live, Silent, Stepped, Failures, NoWebGl2)
Exits 77 after printing the reason when --unavailable says why the tests cannot run here.
"""

import argparse
import base64
import json
import math
import os
import re
import shutil
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import devtools  # noqa: E402
import pictures  # noqa: E402

OPTIONS = None  # the parsed command line

# One frame of each scene kind, with the other entries active there. The field frame is the one
# whose line-mode polygons are measured.
KINDS = [
    ("crawlers", "1:48"),
    ("words", "2:30"),
    ("rings", "2:50"),
    ("cage", "3:10"),
    ("logo", "5:30"),
    ("field", "6:40"),
    ("blobs", "7:20"),
    ("flower", "15:8"),
    # Words at 4:40, then a frame of 9:40 in whose corner the words' traces would show if a lead
    # started from the picture the frames before it left: the 9:40 shot is also taken alone, and the
    # two must be the same picture.
    ("echo", "4:40"),
    ("late", "9:40"),
]
CORNER = (160, 120)  # each corner of the picture bounded on its own (traces hide in the whole frame)
# The worst corner measured is 32.4 dB (9:40, its line field: WebGL's lines are not Mesa's); a
# bright trace falls below this. What an earlier shot leaves is too dim for it: the 9:40 shot taken
# alone says that.
CORNER_PSNR = 30.0
LEAD = 60  # frames the stepped show draws before each shot (what older ones left has faded out)
WINDOW = (960, 540)  # the page's viewport: wider than 4:3, so the picture has bars left and right
TALL = (640, 960)  # then one taller than 4:3
NO_SONG_HEARD = 0xFFFF  # the heard position before any of the song has been heard
PICTURE_RECT = "(function(r) { return [r.left, r.top, r.width, r.height]; })(document.getElementById('canvas').getBoundingClientRect())"


def capture_frame(at, png):
    """Renders the capture tool's frame at `at` into png; its frame number."""
    run = subprocess.run([OPTIONS.capture, "--at", at, "--png", png], capture_output=True, text=True)
    if run.returncode != 0:
        raise RuntimeError(f"qelv-capture --at {at} failed:\n{run.stderr}")
    frames = re.findall(r"frame (\d+)", run.stderr.replace("\r", "\n"))
    if not frames:
        raise RuntimeError(f"qelv-capture --at {at} named no frame number:\n{run.stderr}")
    return int(frames[-1])


def reference_paths(name):
    return (os.path.join(OPTIONS.out, f"native-{name}.png"), os.path.join(OPTIONS.out, f"native-{name}.json"))


class Site:
    """scripts/web-site.py serving the web show's folder (or another) on a free port of 127.0.0.1."""

    def __init__(self, folder=None):
        script = os.path.join(OPTIONS.source, "scripts", "web-site.py")
        self.process = subprocess.Popen(
            [sys.executable, script, "serve", "--port", "0", folder or OPTIONS.site],
            stdout=subprocess.PIPE,
            stderr=subprocess.DEVNULL,
            text=True,
        )
        line = self.process.stdout.readline()
        found = re.search(r"http://127\.0\.0\.1:\d+/", line)
        if not found:
            self.process.kill()
            raise RuntimeError(f"web-site.py printed no address: {line!r}")
        self.address = found.group(0)

    def close(self):
        self.process.terminate()
        self.process.wait(timeout=10)


class BrowserCase(unittest.TestCase):
    """A case with the site served and one browser open for all of its tests."""

    flags = []

    @classmethod
    def setUpClass(cls):
        cls.site = Site()
        try:
            cls.browser = devtools.Browser(
                OPTIONS.chromium, [f"--window-size={WINDOW[0]},{WINDOW[1]}"] + cls.flags
            )
        except Exception:
            cls.site.close()
            raise

        cls.browser.page("Emulation.setDeviceMetricsOverride", width=WINDOW[0], height=WINDOW[1],
                         deviceScaleFactor=1, mobile=False)

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        cls.site.close()

    @classmethod
    def screenshot_now(cls):
        shot = cls.browser.page("Page.captureScreenshot", format="png")
        return pictures.decode_png(base64.b64decode(shot["data"]))

    @classmethod
    def screenshot(cls):
        picture = cls.screenshot_now()
        pictures.write_png(os.path.join(OPTIONS.out, f"screen-{cls.__name__}.png"), picture)
        return picture

    def console(self):
        return "\n".join(self.browser.console)


class LiveCase(BrowserCase):
    """Starts the show, follows it for some seconds, then ends it with Escape."""

    start_by_click = True
    follow_until = 1 * 256 + 60  # the song is followed from its start to 1:60

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        b = cls.browser
        b.open(cls.site.address)
        deadline = time.monotonic() + 30
        while b.evaluate("document.getElementById('prompt').textContent") != "click to start":
            if time.monotonic() > deadline:
                raise RuntimeError("the page never offered to start:\n" + "\n".join(b.console))
            b.pump(0.1)
        cls.offer = b.evaluate("document.getElementById('overlay').textContent")
        pictures.write_png(os.path.join(OPTIONS.out, f"screen-{cls.__name__}-start.png"), cls.screenshot_now())
        cls.page_facts = b.evaluate(
            "[document.querySelector('meta[name=description]').content,"
            " document.querySelector('link[rel=icon]').href.slice(0, 5),"
            " document.getElementById('canvas').getAttribute('aria-label')]")
        if cls.start_by_click:
            b.click(WINDOW[0] // 2, WINDOW[1] // 2)
        else:
            b.evaluate("qelvPage.start()")
        cls.started_line = b.wait_for_console("qelv: the show starts", 10)
        # Samples of (time, status) while the song plays order 1.
        cls.samples = []
        deadline = time.monotonic() + 25
        while time.monotonic() < deadline:
            status = b.evaluate("qelvPage.status()")
            now = time.monotonic()
            cls.samples.append((now, status))
            if status["heard"] >= cls.follow_until or status["ended"] is not None:
                break
            b.pump(0.04)
        cls.first_shown = b.evaluate("qelvPage.firstShown")
        cls.screen = cls.screenshot()
        # The picture follows the window: a tall window puts the bars above and below.
        b.page("Emulation.setDeviceMetricsOverride", width=TALL[0], height=TALL[1], deviceScaleFactor=1, mobile=False)
        b.pump(0.5)
        cls.tall_picture = b.evaluate(PICTURE_RECT)
        b.page("Emulation.setDeviceMetricsOverride", width=WINDOW[0], height=WINDOW[1], deviceScaleFactor=1, mobile=False)
        b.pump(0.5)
        cls.wide_picture = b.evaluate(PICTURE_RECT)
        cls.escape_pressed = time.monotonic()
        b.key("Escape", "Escape", 27)
        cls.ended_line = b.wait_for_console("qelv: the show ended", 5)
        cls.ended_after = time.monotonic() - cls.escape_pressed
        cls.final = b.evaluate("qelvPage.status()")
        cls.final_text = b.evaluate("document.getElementById('prompt').textContent")
        cls.start_lines = b.evaluate("document.getElementById('overlay').textContent")

    def check_pace(self):
        """The song moved from 1:8 to 1:56 at the pace the capture tool's clock gives it. The rows of
        order 1 are all as long (the capture's frames at 1:8, 1:32 and 1:56 show it), so the page's
        pace is the slope of the row first shown against the page's own clock at that moment, fitted
        over every row the page showed in that stretch: a page that a loaded machine leaves without a
        frame for a while shows fewer rows, but the song's own pace still gives the slope, where the
        first sightings of two rows alone would take the stall as the song's."""
        first, middle, last = [capture_frame(at, os.path.join(OPTIONS.out, f"pace-{at.replace(':', '-')}.png"))
                               for at in ("1:8", "1:32", "1:56")]
        self.assertLessEqual(abs(2 * middle - first - last), 2, "the rows of 1:8 to 1:56 are not all as long")
        expected = (last - first) / 60
        shown = sorted((ms / 1000, int(heard) - 256) for heard, ms in self.first_shown.items()
                       if 256 + 8 <= int(heard) <= 256 + 56)
        self.assertGreaterEqual(len(shown), 20, f"the page showed only {len(shown)} rows of 1:8 to 1:56:\n{self.console()}")
        mean_t = sum(t for t, _ in shown) / len(shown)
        mean_r = sum(r for _, r in shown) / len(shown)
        rows_a_second = (sum((t - mean_t) * (r - mean_r) for t, r in shown)
                         / sum((t - mean_t) ** 2 for t, _ in shown))
        seen = 48 / rows_a_second
        print(f"{type(self).__name__}: 1:8 to 1:56 in {seen:.3f} s ({len(shown)} rows shown, first at "
              f"{shown[0][1]}, last at {shown[-1][1]}), {expected:.3f} s in the capture", file=sys.stderr)
        self.assertAlmostEqual(seen, expected, delta=0.05 * expected,
                               msg=f"1:8 to 1:56 took {seen:.3f} s in the page, {expected:.3f} s in the capture")

    def check_escape(self):
        self.assertIsNotNone(self.ended_line, "Escape did not end the show:\n" + self.console())
        self.assertIn("status 0", self.ended_line)
        self.assertLess(self.ended_after, 2.0)
        self.assertEqual(self.final["ended"], 0)
        self.assertEqual(self.final["audioState"], "closed")
        # The destroy sequence released the sound device, which it does only once the audio
        # thread has ended.
        self.assertTrue(self.samples[-1][1]["soundOpen"])
        self.assertFalse(self.final["soundOpen"])
        self.assertEqual(self.final_text, "The show has ended.")


class Live(LiveCase):
    flags = ["--autoplay-policy=document-user-activation-required"]

    def test_the_click_starts_the_show_with_sound(self):
        self.assertIsNotNone(self.started_line, self.console())
        # The start screen named the keys and warned of the flashes; the page describes itself,
        # brings its own icon (no request for /favicon.ico) and names its picture.
        for words in ("Enter to start", "full screen", "Escape ends", "white flashes"):
            self.assertIn(words, self.offer)
        description, icon, label = self.page_facts
        self.assertIn("audiovisual show", description)
        self.assertEqual(icon, "data:")
        self.assertTrue(label)
        self.assertIn("sound running", self.started_line)
        self.assertEqual([line for line in self.browser.console if line.startswith("exception: ")], [])

    def test_a_click_after_the_end_watches_again_without_loading_the_page(self):
        b = self.browser
        b.evaluate("window.qelvSamePage = true")  # gone if the page loads anew
        b.click(WINDOW[0] // 2, WINDOW[1] // 2)
        again = b.wait_for_console("qelv: the show starts (sound running), again", 20)
        self.assertIsNotNone(again, self.console())
        deadline = time.monotonic() + 20
        status = b.evaluate("qelvPage.status()")
        while status["heard"] < 256 + 8 and time.monotonic() < deadline:
            b.pump(0.1)
            status = b.evaluate("qelvPage.status()")
        self.assertGreaterEqual(status["heard"], 256 + 8, f"the show watched again stands still:\n{self.console()}")
        self.assertLess(status["heard"], 2 * 256, "the show watched again did not start from its beginning")
        self.assertGreater(status["audioFrames"], 0, "the show watched again has no sound")
        screen = self.screenshot_now()
        pictures.write_png(os.path.join(OPTIONS.out, "screen-Live-again.png"), screen)
        lit, bars = lit_and_bars(screen)
        self.assertGreater(lit, (720 // 4) * (540 // 4) * 9 // 10, "the show watched again should light the picture")
        self.assertEqual(bars, 0)
        self.assertTrue(b.evaluate("window.qelvSamePage === true"), "the page was loaded anew")
        b.key("Escape", "Escape", 27)
        deadline = time.monotonic() + 5
        ended = []
        while len(ended) < 2 and time.monotonic() < deadline:
            b.pump(0.1)
            ended = [line for line in b.console if line.startswith("qelv: the show ended")]
        self.assertEqual(ended, ["qelv: the show ended with status 0"] * 2, self.console())
        self.assertEqual([line for line in b.console if line.startswith("exception: ")], [])

    def test_the_sound_device_takes_44100_frames_a_second(self):
        # Timed by the page's own clock, read in the same call as the count, and fitted over every
        # sample after the first half second of sound: the node takes 2048 frames a call, a busy
        # page calls it late and then twice in a row, and the first calls fill the device's buffers.
        moving = [(s["now"] / 1000, s["audioFrames"]) for _, s in self.samples if s["audioFrames"] > 0]
        self.assertGreater(len(moving), 2, "the sound never flowed:\n" + self.console())
        settled = [(t, f) for t, f in moving if t >= moving[0][0] + 0.5]
        self.assertGreater(len(settled), 20)
        span = settled[-1][0] - settled[0][0]
        self.assertGreater(span, 5.0)
        mean_t = sum(t for t, _ in settled) / len(settled)
        mean_f = sum(f for _, f in settled) / len(settled)
        rate = (sum((t - mean_t) * (f - mean_f) for t, f in settled)
                / sum((t - mean_t) ** 2 for t, _ in settled))
        print(f"sound: {rate:.0f} frames a second over {span:.1f} s", file=sys.stderr)
        self.assertEqual(self.samples[-1][1]["audioRate"], 44100)
        self.assertAlmostEqual(rate, 44100, delta=0.03 * 44100, msg=f"{rate:.0f} frames a second")

    def test_the_song_moves_at_real_pace(self):
        self.check_pace()

    def test_the_picture_is_lit_and_letterboxed(self):
        # 960x540 holds the 4:3 picture as 720x540 with bars of 120 pixels left and right; a
        # 640x960 window holds it as 640x480 with bars of 240 pixels above and below.
        self.assertEqual(self.wide_picture, [120, 0, 720, 540])
        self.assertEqual(self.tall_picture, [0, 240, 640, 480])
        screen = self.screen
        self.assertEqual((screen.width, screen.height), WINDOW)
        lit, bars = lit_and_bars(screen)
        self.assertGreater(lit, (720 // 4) * (540 // 4) * 9 // 10, "the show should light the picture")
        self.assertEqual(bars, 0, "the bars beside the picture should be black")

    def test_escape_ends_the_show(self):
        self.check_escape()


def lit_and_bars(screen):
    """Of every fourth pixel of every fourth row of a 960x540 screen, how many are lit in the 4:3
    picture (x 120 to 839) and how many in the bars beside it."""
    lit = bars = 0
    for y in range(0, screen.height, 4):
        for x in range(0, screen.width, 4):
            on = max(screen.pixel(x, y)) > 2  # the crawlers' trails are nearly black, not black
            if 120 <= x < 840:
                lit += on
            else:
                bars += on
    return lit, bars


class Silent(LiveCase):
    """Started without a gesture, in a browser that then keeps the audio context suspended."""

    flags = ["--autoplay-policy=document-user-activation-required"]
    start_by_click = False

    def test_the_sound_stays_suspended_and_takes_nothing(self):
        self.assertIsNotNone(self.started_line, self.console())
        self.assertIn("sound suspended", self.started_line)
        self.assertTrue(all(s["audioFrames"] == 0 for _, s in self.samples))
        self.assertEqual(self.samples[-1][1]["audioState"], "suspended")

    def test_the_song_moves_at_real_pace(self):
        self.check_pace()

    def test_escape_ends_the_show(self):
        self.check_escape()


class CannotRunCase(BrowserCase):
    """A page that cannot run the show must say why, never stay at "loading"."""

    def wait_for_prompt(self, needle, timeout=30):
        """The overlay's first line once it holds needle; fails with what it said instead."""
        deadline = time.monotonic() + timeout
        said = ""
        while time.monotonic() < deadline:
            said = self.browser.evaluate("document.getElementById('prompt').textContent")
            if needle in said:
                return said
            self.browser.pump(0.1)
        self.fail(f"the page said {said!r}, not {needle!r}:\n{self.console()}")

    def overlay_text(self):
        return self.browser.evaluate("document.getElementById('overlay').textContent")


def site_copy(name, change):
    """A copy of the web show's folder in the test's output, changed by change(folder)."""
    folder = os.path.join(OPTIONS.out, f"site-{name}")
    shutil.rmtree(folder, ignore_errors=True)
    shutil.copytree(OPTIONS.site, folder)
    change(folder)
    return folder


class Failures(CannotRunCase):
    """Opened from the file system; served without qelv.wasm; served with a damaged one."""

    def test_opened_from_a_file_it_says_to_serve_the_folder(self):
        self.browser.open("file://" + os.path.abspath(OPTIONS.site) + "/index.html")
        said = self.wait_for_prompt("opened from a file")
        self.assertIn("will not load the show's program", said)
        self.assertIn("make web-serve", self.overlay_text())
        pictures.write_png(os.path.join(OPTIONS.out, "screen-file-url.png"), self.screenshot_now())

    def test_a_missing_program_is_said_with_the_browsers_reason(self):
        folder = site_copy("missing-wasm", lambda f: os.remove(os.path.join(f, "qelv.wasm")))
        site = Site(folder)
        try:
            self.browser.open(site.address)
            self.wait_for_prompt("could not be loaded")
            self.assertIn("make web", self.overlay_text())
            self.assertNotIn("click to start", self.overlay_text())
        finally:
            site.close()

    def test_a_damaged_program_is_said_with_the_browsers_reason(self):
        def damage(folder):
            with open(os.path.join(folder, "qelv.wasm"), "wb") as f:
                f.write(b"not a WebAssembly module")
        folder = site_copy("broken-wasm", damage)
        site = Site(folder)
        try:
            self.browser.open(site.address)
            self.wait_for_prompt("could not be loaded")
            self.assertIn("The browser said:", self.overlay_text())
            pictures.write_png(os.path.join(OPTIONS.out, "screen-broken-wasm.png"), self.screenshot_now())
        finally:
            site.close()


class NoWebGl2(CannotRunCase):
    """A browser without WebGL 2 is told so before it is offered the start."""

    flags = ["--disable-webgl2"]

    def test_it_says_the_browser_has_no_webgl2_and_offers_no_start(self):
        self.browser.open(self.site.address)
        said = self.wait_for_prompt("no WebGL 2")
        self.assertIn("hardware", self.overlay_text())
        self.browser.pump(1.0)  # the program, were it loaded, would offer the start by now
        self.assertEqual(self.browser.evaluate("document.getElementById('prompt').textContent"), said)
        self.assertFalse(self.browser.evaluate("!!(window.Module && Module.calledRun)"))
        pictures.write_png(os.path.join(OPTIONS.out, "screen-no-webgl2.png"), self.screenshot_now())


def line_structure(picture, threshold=8):
    """Pixels whose green channel is lit (the field's lines) and the share of them that touch an
    unlit neighbour: near 1 for lines one pixel wide, small inside filled areas."""
    w, h, rgb = picture.width, picture.height, picture.rgb
    lit = [rgb[i * 3 + 1] > threshold for i in range(w * h)]
    count = sum(lit)
    edge = 0
    for y in range(1, h - 1):
        row = y * w
        for x in range(1, w - 1):
            i = row + x
            if lit[i] and not (lit[i - 1] and lit[i + 1] and lit[i - w] and lit[i + w]):
                edge += 1
    return count, edge / max(count, 1)


class Stepped(BrowserCase):
    """The stepped show taking the capture tool's frame numbers, run on to its end."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.references = {}
        for name, at in KINDS:
            png, info = reference_paths(name)
            with open(info) as f:
                cls.references[name] = json.load(f)
        shots = ",".join(str(frame) for frame in sorted(cls.references[name]["frame"] for name, _ in KINDS))
        b = cls.browser
        started = time.monotonic()
        b.open(f"{cls.site.address}?stepped&shots={shots}&lead={LEAD}")
        cls.end_line = b.wait_for_console("ended the show", 400, give_up_on="exception: ")
        cls.seconds = time.monotonic() - started
        cls.shots = {}
        for name, _ in KINDS:
            frame = cls.references[name]["frame"]
            shot = b.evaluate(f"qelvPage.shots[{frame}] || null")
            if shot is not None:
                shot["picture"] = pictures.decode_png(base64.b64decode(shot["png"].split(",", 1)[1]))
            cls.shots[name] = shot

    def test_the_song_image_made_in_the_page_is_the_compilers(self):
        # The samples are synthesised in WebAssembly at start-up: the image must be, byte for byte,
        # the one the song compiler builds from data/song on this machine.
        built = os.path.join(OPTIONS.out, "song-built.qxm")
        subprocess.run([OPTIONS.song_tool, "build", os.path.join(OPTIONS.source, "data", "song"), "-o", built],
                       check=True, stdout=subprocess.DEVNULL)
        with open(built, "rb") as f:
            image = f.read()
        digest = 14695981039346656037
        for byte in image:
            digest = ((digest ^ byte) * 1099511628211) & 0xFFFFFFFFFFFFFFFF
        want = f"qelv: the song image made here: {len(image)} bytes, FNV-1a {digest:016x}"
        made = [line for line in self.browser.console if line.startswith("qelv: the song image made here")]
        self.assertTrue(made, self.console())
        self.assertEqual(set(made), {want}, self.console())  # every run of the page made it

    def test_the_frames_match_the_capture_tools(self):
        for name, at in KINDS:
            with self.subTest(kind=name, at=at):
                shot = self.shots[name]
                frame = self.references[name]["frame"]
                self.assertIsNotNone(shot, f"no shot of frame {frame}:\n{self.console()}")
                self.assertEqual(f"{shot['order']}:{shot['row']}", at, f"frame {frame} stands elsewhere")
                native = pictures.read_png(reference_paths(name)[0])
                web = shot["picture"]
                pictures.write_png(os.path.join(OPTIONS.out, f"pair-{name}.png"), pictures.side_by_side(web, native))
                value = pictures.psnr(web, native)
                corner = min(pictures.psnr(w, n) for w, n in zip(pictures.corners(web, *CORNER),
                                                                  pictures.corners(native, *CORNER)))
                print(f"{name:9} {at:>5}  frame {frame:5}  PSNR {value:6.2f} dB, worst corner {corner:6.2f} dB",
                      file=sys.stderr)
                self.assertGreaterEqual(value, 35.0)
                self.assertGreaterEqual(corner, CORNER_PSNR)

    def test_a_shot_after_another_is_the_shot_taken_alone(self):
        # Each lead starts from a black picture, whatever the frames before the frames it skipped
        # drew: the 9:40 frame after the 4:40 shot is, pixel for pixel, the 9:40 frame of a
        # stepped show that takes that one shot alone.
        after = self.shots["late"]
        self.assertIsNotNone(after, self.console())
        frame = self.references["late"]["frame"]
        b = self.browser
        b.open(f"{self.site.address}?stepped&shots={frame}&lead={LEAD}")
        deadline = time.monotonic() + 300
        alone = None
        while alone is None and time.monotonic() < deadline:
            alone = b.evaluate(f"qelvPage.shots[{frame}] || null")
            if alone is None:
                b.pump(0.2)
        self.assertIsNotNone(alone, f"the stepped show never took frame {frame} alone:\n{self.console()}")
        alone = pictures.decode_png(base64.b64decode(alone["png"].split(",", 1)[1]))
        pictures.write_png(os.path.join(OPTIONS.out, "pair-late-after-and-alone.png"),
                           pictures.side_by_side(after["picture"], alone))
        differing = sum(1 for i in range(0, len(alone.rgb), 3) if after["picture"].rgb[i:i + 3] != alone.rgb[i:i + 3])
        print(f"late after echo against late alone: {differing} pixels differ", file=sys.stderr)
        self.assertEqual(differing, 0, "the 9:40 shot keeps something of the 4:40 one")

    def test_line_mode_polygons_come_out_as_lines(self):
        shot = self.shots["field"]
        self.assertIsNotNone(shot, self.console())
        native_count, native_edge = line_structure(pictures.read_png(reference_paths("field")[0]))
        web_count, web_edge = line_structure(shot["picture"])
        print(f"field lines: {web_count} lit pixels, {web_edge:.3f} of them at an edge "
              f"(capture: {native_count}, {native_edge:.3f})", file=sys.stderr)
        self.assertGreater(native_edge, 0.5, "the capture's field should be drawn in lines")
        self.assertGreater(web_edge, 0.9 * native_edge)
        self.assertAlmostEqual(web_count, native_count, delta=0.2 * native_count)

    def test_the_show_runs_on_to_the_end_scene(self):
        self.assertIsNotNone(self.end_line, "the stepped show did not end:\n" + self.console())
        found = re.search(r"at (\d+):(\d+) the end scene ended the show, frame (\d+)", self.end_line)
        self.assertIsNotNone(found, self.end_line)
        self.assertIn(found.group(1, 2), [("16", "62"), ("16", "63")])
        self.assertGreater(int(found.group(3)), max(r["frame"] for r in self.references.values()))
        print(f"stepped show: {self.end_line} ({self.seconds:.1f} s)", file=sys.stderr)


def make_reference(name, at):
    png, info = reference_paths(name)
    frame = capture_frame(at, png)
    with open(info, "w") as f:
        json.dump({"at": at, "frame": frame}, f)
    print(f"{name}: the capture's frame {frame} at {at}")


def main():
    global OPTIONS
    parser = argparse.ArgumentParser()
    parser.add_argument("case", choices=["reference", "Live", "Silent", "Stepped", "Failures", "NoWebGl2"])
    parser.add_argument("--site", help="the web show's folder")
    parser.add_argument("--source", help="the project's top folder")
    parser.add_argument("--chromium")
    parser.add_argument("--capture", help="the qelv-capture tool")
    parser.add_argument("--song-tool", help="the qelv-song tool")
    parser.add_argument("--out", help="folder for pictures and references")
    parser.add_argument("--unavailable", default="", help="why the tests cannot run here, if they cannot")
    parser.add_argument("--name")
    parser.add_argument("--at")
    OPTIONS = parser.parse_args()
    if OPTIONS.unavailable:
        print(f"skipped: {OPTIONS.unavailable}")
        return 77
    os.makedirs(OPTIONS.out, exist_ok=True)
    if OPTIONS.case == "reference":
        make_reference(OPTIONS.name, OPTIONS.at)
        return 0
    suite = unittest.defaultTestLoader.loadTestsFromTestCase(globals()[OPTIONS.case])
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
