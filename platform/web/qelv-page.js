// The page around the web show: starts the show on the viewer's click (making the audio context
// then, as browsers allow sound only after a gesture), turns keys and resizes into the show's
// messages, goes full screen on a double click or F, and shows that the show ended. With ?stepped
// in the address it starts the stepped show at once instead (no sound): ?stepped&shots=N,N&lead=N
// takes pictures of those frames for a test, plain ?stepped shows every frame one after another.
"use strict";

(function () {
  const canvas = document.getElementById("canvas");
  const overlay = document.getElementById("overlay");
  const query = new URLSearchParams(location.search);
  const steppedShow = query.has("stepped");
  const PlatformKeyDown = 256;
  const PlatformSize = 5;

  const page = {
    audio: null,     // the AudioContext, made on the click
    messages: [],    // message * 65536 + wParam, oldest first
    shots: {},       // frame number -> {order, row, png} of the stepped show
    started: false,
    frames: 0,       // frames the show has handed to the browser
    firstShown: {},  // song position heard (order * 256 + row) -> page time of its first frame, ms
    endedStatus: null,
    said: null,      // the text of a message box, kept over the end

    hideCursor() { canvas.style.cursor = "none"; },
    leaveFullScreen() {
      if (document.fullscreenElement) document.exitFullscreen().catch(function () {});
    },
    messageBox(text, caption) {
      page.said = caption + ": " + text;
      console.warn(page.said);
      showOverlay(page.said);
    },
    ended(status) {
      page.endedStatus = status;
      if (page.audio) page.audio.close().catch(function () {});
      page.leaveFullScreen();
      canvas.style.cursor = "";
      showOverlay(page.said || "The show has ended.");
      overlay.style.cursor = "default";
      console.log("qelv: the show ended with status " + status);
    },
    shot(frame, order, row) {
      page.shots[frame] = {order: order, row: row, png: canvas.toDataURL("image/png")};
      console.log("qelv: shot frame " + frame + " at " + order + ":" + row);
    },
    news(text) { console.log(text); },
    frameShown() {
      page.frames++;
      const heard = Module._qelvHeardPosition();
      if (!(heard in page.firstShown)) page.firstShown[heard] = performance.now();
    },
    resumeSound() {
      if (!page.audio || page.audio.state !== "suspended" || resuming) return;
      resuming = true;
      const settled = function () { resuming = false; };
      page.audio.resume().then(settled, settled);
    },
    // What a test reads: where the show is and how much sound the device took, at what page time.
    status() {
      const sound = Module.qelvSound;
      return {
        now: performance.now(),
        started: page.started,
        ended: page.endedStatus,
        audioState: page.audio ? page.audio.state : "none",
        audioRate: page.audio ? page.audio.sampleRate : 0,
        audioFrames: sound ? sound.taken : 0,
        soundOpen: !!sound,
        frames: page.frames,
        heard: page.started && page.endedStatus === null ? Module._qelvHeardPosition() : -1,
      };
    },
    start: start,
  };
  window.qelvPage = page;

  let runtimeReady = false;
  let startAsked = false;
  let resuming = false; // a resume() of the audio context is pending

  function showOverlay(text) {
    overlay.textContent = text;
    overlay.hidden = false;
  }

  function run(args) {
    overlay.hidden = true;
    page.started = true;
    console.log("qelv: the show starts" + (page.audio ? " (sound " + page.audio.state + ")" : " (no sound)"));
    Module.callMain(args);
  }

  // Starts the show (once): the sound first, so that the show finds the device running.
  function start() {
    if (startAsked || !runtimeReady) return;
    startAsked = true;
    if (steppedShow) {
      const args = ["--stepped"];
      if (query.get("shots")) args.push("--shots", query.get("shots"));
      if (query.get("lead")) args.push("--lead", query.get("lead"));
      run(args);
      return;
    }
    try {
      page.audio = new AudioContext({sampleRate: 44100, latencyHint: "interactive"});
    } catch (e) {
      page.audio = null; // no Web Audio: the show runs silently
    }
    if (!page.audio) {
      run([]);
      return;
    }
    // A context the browser keeps suspended never settles resume(): go on without it after a moment.
    let went = false;
    const go = function () { if (!went) { went = true; run([]); } };
    page.audio.resume().then(go, go);
    setTimeout(go, 500);
  }

  window.Module = {
    canvas: canvas,
    noInitialRun: true,
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); },
    onRuntimeInitialized: function () {
      runtimeReady = true;
      if (steppedShow) {
        start();
      } else {
        showOverlay("click to start");
      }
    },
  };

  overlay.addEventListener("click", function () { start(); });

  function toggleFullScreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(function () {});
    } else {
      document.documentElement.requestFullscreen().catch(function () {});
    }
  }

  window.addEventListener("keydown", function (event) {
    if (!page.started || page.endedStatus !== null) {
      if (event.key === "Enter" || event.key === " ") start();
      return;
    }
    if (event.key === "f" || event.key === "F") toggleFullScreen();
    const code = event.key === "Escape" ? 27 : event.keyCode;
    page.messages.push(PlatformKeyDown * 65536 + (code & 0xffff));
    event.preventDefault();
  });
  canvas.addEventListener("dblclick", toggleFullScreen);
  // A click is a gesture: sound the browser held back may start now.
  canvas.addEventListener("click", function () { page.resumeSound(); });
  window.addEventListener("resize", function () {
    if (page.started) page.messages.push(PlatformSize * 65536);
  });
  // A hidden page draws no frames; its sound pauses with it rather than play the ring over.
  document.addEventListener("visibilitychange", function () {
    if (!page.audio || page.endedStatus !== null) return;
    if (document.hidden) page.audio.suspend().catch(function () {});
    else page.audio.resume().catch(function () {});
  });
})();
