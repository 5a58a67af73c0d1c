// The page around the web show: starts the show on the viewer's click (making the audio context
// then, as browsers allow sound only after a gesture), turns keys and resizes into the show's
// messages, goes full screen on a double click or F, and shows that the show ended. With ?stepped
// in the address it starts the stepped show at once instead (no sound): ?stepped&shots=N,N&lead=N
// takes pictures of those frames for a test, plain ?stepped shows every frame one after another.
// Before it loads the show's program (qelv.js and qelv.wasm) it makes sure the browser can run it:
// a page opened from a file, a browser without WebGL 2 and a program that fails to load each get
// a message saying what is wrong and what to try, rather than a "loading" that never ends. Once the
// show has ended, a click or Enter watches it again in a new instance of the program (everything of
// the show is made once an instance), without loading the page again.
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
    cannotRun: null, // why the show cannot run in this browser, when it cannot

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
      showOverlay(page.said || "The show has ended.", ["Click or press Enter to watch again."]);
      console.log("qelv: the show ended with status " + status);
    },
    shot(frame, order, row) {
      page.shots[frame] = {order: order, row: row, png: canvas.toDataURL("image/png")};
      console.log("qelv: shot frame " + frame + " at " + order + ":" + row);
    },
    news(text) { console.log(text); },
    frameShown() {
      page.frames++;
      const heard = program._qelvHeardPosition();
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
      const sound = program ? program.qelvSound : null;
      return {
        now: performance.now(),
        started: page.started,
        ended: page.endedStatus,
        audioState: page.audio ? page.audio.state : "none",
        audioRate: page.audio ? page.audio.sampleRate : 0,
        audioFrames: sound ? sound.taken : 0,
        soundOpen: !!sound,
        frames: page.frames,
        heard: page.started && page.endedStatus === null ? program._qelvHeardPosition() : -1,
      };
    },
    start: start,
  };
  window.qelvPage = page;

  let program = null; // the instance of the show's program that runs now, once it is ready
  let startAsked = false;
  let resuming = false; // a resume() of the audio context is pending
  let runs = 0;         // instances made

  // The overlay's lines: the first as the prompt, the rest smaller below it; a line is a text or
  // {text, cls} (cls "warning" for the flash warning). Texts go in as text, never as markup.
  function showOverlay(prompt, lines) {
    const box = document.createElement("div");
    const first = document.createElement("div");
    first.id = "prompt";
    first.textContent = prompt;
    box.appendChild(first);
    (lines || []).forEach(function (line) {
      const div = document.createElement("div");
      div.className = "small" + (line.cls ? " " + line.cls : "");
      div.textContent = typeof line === "string" ? line : line.text;
      box.appendChild(div);
    });
    overlay.replaceChildren(box);
    overlay.hidden = false;
  }

  // What the viewer can do, and the one warning shows of this kind give.
  const StartLines = [
    "Click or press Enter to start. F or a double click: full screen. Escape ends the show.",
    {text: "Warning: the show has two sudden full-screen white flashes.", cls: "warning"},
  ];

  // The show cannot run here: says why and what to try, and keeps saying it.
  function cannotRun(prompt, lines) {
    page.cannotRun = prompt;
    console.warn("qelv: " + prompt + " " + (lines || []).join(" "));
    showOverlay(prompt, lines);
    overlay.style.cursor = "default";
  }

  function hasWebGl2() {
    try {
      return !!document.createElement("canvas").getContext("webgl2");
    } catch (e) {
      return false;
    }
  }

  function run(args) {
    overlay.hidden = true;
    page.started = true;
    console.log("qelv: the show starts" + (page.audio ? " (sound " + page.audio.state + ")" : " (no sound)") +
                (runs > 1 ? ", again" : ""));
    program.callMain(args);
  }

  // The sound's context, made in a gesture's own handler where browsers ask that; null without Web
  // Audio (the show then runs silently).
  function makeAudio() {
    try {
      return new AudioContext({sampleRate: 44100, latencyHint: "interactive"});
    } catch (e) {
      return null;
    }
  }

  // Starts the show (once an instance): the sound first, so that the show finds the device running.
  function start() {
    if (startAsked || !program) return;
    startAsked = true;
    if (steppedShow) {
      const args = ["--stepped"];
      if (query.get("shots")) args.push("--shots", query.get("shots"));
      if (query.get("lead")) args.push("--lead", query.get("lead"));
      run(args);
      return;
    }
    if (!page.audio) page.audio = makeAudio();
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

  // Makes an instance of the show's program (qelv.js defines qelvProgram); then() runs once it is
  // ready to start.
  function makeProgram(then) {
    runs++;
    qelvProgram({
      canvas: canvas,
      noInitialRun: true,
      print: function (text) { console.log(text); },
      printErr: function (text) { console.warn(text); },
      // The program failed to load or to compile (a missing or damaged qelv.wasm, a blocked fetch).
      onAbort: function (what) {
        if (page.started) return; // the show's own end, said by ended()
        cannotRun("The show's program could not be loaded.", [
          "The browser said: " + String(what),
          "Reload the page. If this stays, the site is missing qelv.wasm or holds a damaged copy: " +
            "build it again with make web.",
        ]);
      },
    }).then(function (made) {
      program = made;
      then();
    }, function () {}); // onAbort has said why
  }

  function offerStart() {
    if (steppedShow) {
      start();
    } else {
      showOverlay("click to start", StartLines);
    }
  }

  // After the end: the page as it was before the first start, and a new instance of the program
  // (the last one has ended its process), started at once: the click that asked is the gesture
  // the sound needs.
  function again() {
    Object.assign(page, {audio: makeAudio(), messages: [], started: false, frames: 0, firstShown: {},
                         endedStatus: null, said: null});
    program = null;
    startAsked = false;
    showOverlay("loading");
    makeProgram(start);
  }

  // A click or Enter starts the show, and once it has ended starts it again.
  function startOrAgain() {
    if (page.cannotRun) return;
    if (page.endedStatus !== null) {
      again();
      return;
    }
    start();
  }
  overlay.addEventListener("click", startOrAgain);

  function toggleFullScreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(function () {});
    } else {
      document.documentElement.requestFullscreen().catch(function () {});
    }
  }

  window.addEventListener("keydown", function (event) {
    if (!page.started || page.endedStatus !== null) {
      if (event.key === "Enter" || event.key === " ") startOrAgain();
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

  // The program is loaded only where it can run.
  if (location.protocol === "file:") {
    cannotRun("This page was opened from a file, and a browser will not load the show's program " +
              "(qelv.wasm) from the file system.", [
      "Serve the folder instead: run make web-serve in the project and open http://127.0.0.1:8000/, " +
        "or put the folder on any static web host.",
    ]);
  } else if (!hasWebGl2()) {
    cannotRun("This browser has no WebGL 2, which the show draws with.", [
      "Try a current Firefox, Chrome, Edge or Safari, or turn on hardware (graphics) acceleration " +
        "in the browser's settings.",
    ]);
  } else {
    const script = document.createElement("script");
    script.src = "qelv.js";
    script.async = true;
    script.onload = function () { makeProgram(offerStart); };
    script.onerror = function () {
      cannotRun("The show's program could not be loaded.", [
        "The browser said: qelv.js did not load.",
        "Reload the page. If this stays, the site is missing qelv.js: build it again with make web.",
      ]);
    };
    document.body.appendChild(script);
  }
})();
