// The sound device in the browser: the looping buffer is a ring in the program's memory that a
// Web Audio ScriptProcessor node plays from the play cursor on, 16-bit stereo at 44,100 Hz, on the
// page's own thread. The audio context is made when the viewer starts the show (a page may make
// sound only after a gesture); one that is suspended, closed, or whose node stops being called for
// a second reports the buffer lost, so the show goes on silently at the pace of the clock until
// it runs again. The latency is read from the audio clock: the frames taken from the ring that the
// context's clock says have not been heard yet.
#include "platform/PlatformSound.h"
#include "platform/ring/RingLock.h"

#include <emscripten/emscripten.h>

namespace {

constexpr uint32_t RingCapacity = 65536; // bytes, the largest buffer the show asks for

struct WebSound {
    bool open;            // the page has an audio context
    uint32_t bufferBytes; // size of the ring in use, 0 before PlatformSoundCreateBuffer
};

WebSound sound = {};
alignas(16) uint8_t ring[RingCapacity];

EM_JS(int, webSoundOpen, (), {
    const context = qelvPage.audio;
    return context && context.state != "closed" ? 1 : 0;
});

// The node takes 2048 frames a call; each call records where its frames start in the stream of
// frames taken (blockStart) and when the context will play them (blockTime).
EM_JS(int, webSoundCreate, (int ring, int bytes), {
    const context = qelvPage.audio;
    let node;
    try {
        node = context.createScriptProcessor(2048, 0, 2);
    } catch (e) {
        return 0;
    }
    const s = {
        node,
        ring,
        bytes,
        cursor : 0,
        playing : false,
        taken : 0,
        blockStart : 0,
        blockTime : 0,
        lastCall : 0,
        playedAt : 0
    };
    node.onaudioprocess = function(event) {
        const left   = event.outputBuffer.getChannelData(0);
        const right  = event.outputBuffer.getChannelData(1);
        const frames = left.length;
        if (!s.playing) {
            left.fill(0);
            right.fill(0);
            return;
        }
        const heap = HEAP16;
        const base = s.ring >> 1;
        let at     = s.cursor >> 1;
        const end  = s.bytes >> 1;
        for (let i = 0; i < frames; i++) {
            left[i]  = heap[base + at] / 32768;
            right[i] = heap[base + at + 1] / 32768;
            at += 2;
            if (at >= end)
                at = 0;
        }
        s.blockStart = s.taken;
        s.blockTime  = event.playbackTime;
        s.cursor     = at << 1;
        s.taken += frames;
        s.lastCall = performance.now();
    };
    node.connect(context.destination);
    Module.qelvSound = s;
    return 1;
});

EM_JS(void, webSoundPlay, (), {
    const s    = Module.qelvSound;
    s.playing  = true;
    s.playedAt = performance.now();
});

// The cursor, or -1 while the context does not play or the node has stopped being called.
EM_JS(int, webSoundCursor, (), {
    const s       = Module.qelvSound;
    const context = qelvPage.audio;
    if (!s || !context || context.state != "running")
        return -1;
    if (s.playing && performance.now() - Math.max(s.lastCall, s.playedAt) > 1000)
        return -1;
    return s.cursor;
});

// Asks a suspended context to run again (once at a time: the browser settles the request only when
// it allows the sound, which may be never).
EM_JS(void, webSoundResume, (), { qelvPage.resumeSound(); });

EM_JS(int, webSoundLatency, (), {
    const s       = Module.qelvSound;
    const context = qelvPage.audio;
    if (!s || !context || s.blockTime == 0)
        return 0;
    const heard  = s.blockStart + (context.currentTime - s.blockTime - (context.outputLatency || 0)) * 44100;
    const frames = Math.min(Math.max(s.taken - heard, 0), s.bytes / 8);
    return Math.round(frames) * 4;
});

EM_JS(void, webSoundRelease, (), {
    const s = Module.qelvSound;
    if (s) {
        s.playing = false;
        s.node.disconnect();
        Module.qelvSound = null;
    }
});

bool deviceLost() {
    return webSoundCursor() < 0;
}

} // namespace

bool PlatformSoundOpen(PlatformWindow*) {
    sound.open = webSoundOpen() != 0;
    return sound.open;
}

bool PlatformSoundCreateBuffer(uint32_t bufferBytes) {
    if (!sound.open || bufferBytes == 0 || bufferBytes > RingCapacity || bufferBytes % 4 != 0) {
        return false;
    }
    if (webSoundCreate(static_cast<int>(reinterpret_cast<intptr_t>(ring)), static_cast<int>(bufferBytes)) ==
        0) {
        return false;
    }
    sound.bufferBytes = bufferBytes;
    return true;
}

PlatformSoundResult PlatformSoundLockRange(uint32_t offset, uint32_t bytes, bool entire,
                                           PlatformSoundLock* lock) {
    return ringLock(ring, sound.bufferBytes, offset, bytes, entire, lock) ? PlatformSoundOk
                                                                          : PlatformSoundFailed;
}

PlatformSoundResult PlatformSoundUnlock(const PlatformSoundLock&) {
    return sound.bufferBytes == 0 ? PlatformSoundFailed : PlatformSoundOk;
}

PlatformSoundResult PlatformSoundPlay() {
    if (sound.bufferBytes == 0) {
        return PlatformSoundFailed;
    }
    webSoundPlay();
    return PlatformSoundOk;
}

PlatformSoundResult PlatformSoundPlayCursor(uint32_t* cursorBytes) {
    const int cursor = webSoundCursor();
    if (cursor < 0) {
        return PlatformSoundLost;
    }
    *cursorBytes = static_cast<uint32_t>(cursor);
    return PlatformSoundOk;
}

PlatformSoundResult PlatformSoundRestore() {
    if (sound.bufferBytes == 0) {
        return PlatformSoundFailed;
    }
    webSoundResume(); // takes effect later, when the browser allows it
    return deviceLost() ? PlatformSoundLost : PlatformSoundOk;
}

uint32_t PlatformSoundLatencyBytes() {
    return static_cast<uint32_t>(webSoundLatency());
}

void PlatformSoundRelease() {
    if (sound.bufferBytes != 0) {
        webSoundRelease();
    }
    sound = {};
}
