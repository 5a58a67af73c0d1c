// The terminal player. SDL's audio thread mixes in its callback, straight into the device's buffer,
// and publishes the position, the frames played and each channel's meter through atomics; the main
// thread reads the keys, moves the song under the device's lock, hands a song read again to the
// callback, which swaps it in at the next row boundary, and draws the status ten times a second.
// The stretch is measured first, silently, by a player of its own: its length and the frame at
// which each of its rows begins.
#include "tools/song/SongPlay.h"

#include "music/AudioOutput.h"
#include "music/ModuleCheck.h"
#include "music/ModuleFormat.h"
#include "music/ModulePlayer.h"
#include "music/Player.h"
#include "platform/sdl/SdlQuiet.h"
#include "tools/common/ToolFiles.h"
#include "tools/song/ImageReader.h"
#include "tools/song/SongCompiler.h"
#include "tools/song/SongSource.h"
#include "tools/song/SongSwap.h"

#include <SDL.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>

namespace {

constexpr int32_t MixChunk      = 64; // frames mixed at a time before the last row
constexpr int64_t MostFrames    = int64_t{44100} * 3600;
constexpr uint16_t DeviceFrames = 1024;
constexpr size_t CellWidth      = 14; // "C-4 01 v64 A0C"

// Where playing stands: the end of the stretch comes on the first frame of a row past it.
struct Stretch {
    SongPos to;
    uint16_t previous = 0;
    bool atLast       = false;
};

// Whether the frames just mixed, which brought the song to position, lie past the stretch's end:
// a row after the last one, past it, or back before it (the song came round). While the order is
// held nothing is past the end: the song goes round its order.
bool pastEnd(Stretch& stretch, uint16_t position, bool orderHeld) {
    const SongPos at = SongPosUnpack(position);
    const bool last  = at.order == stretch.to.order && at.row == stretch.to.row;
    const bool past  = !orderHeld && ((stretch.atLast && !last) || SongPosBefore(stretch.to, at) ||
                                     SongPosBefore(at, SongPosUnpack(stretch.previous)));
    stretch.atLast   = last && !orderHeld;
    stretch.previous = position;
    return past;
}

// A song the player holds: its image, the record it was loaded into (its header addresses the
// image; unused for the first song, which the playing record itself was loaded from) and its rows
// as the status shows them.
struct HeldSong {
    std::vector<uint8_t> image;
    std::unique_ptr<ModulePlayer> record;
    ImageView view;
};

// The stretch measured: its length and the first frame of each row it plays, in the order played.
struct Measure {
    int64_t frames = -1; // -1: the song never plays it
    std::vector<std::pair<uint16_t, int64_t>> rows;
};

struct Playback {
    PlayRequest request;
    Stretch stretch;
    std::unique_ptr<ModulePlayer> record = std::make_unique<ModulePlayer>();
    std::vector<std::unique_ptr<HeldSong>> songs; // the first, then each read again while in use
    HeldSong* shown = nullptr;                    // the song whose rows the status shows
    Measure measure;
    int32_t channels = 0;
    int32_t mix[2 * MixChunk];
    std::atomic<HeldSong*> pending{nullptr}; // to swap in at the next row boundary
    std::atomic<int32_t> swaps{0};           // songs swapped in
    std::atomic<uint16_t> position{0};
    std::atomic<int64_t> played{0}; // frames of this pass
    std::atomic<uint8_t> meters[32];
    std::atomic<bool> ended{false};
    std::atomic<bool> paused{false};
    std::atomic<bool> stopAsked{false}; // SIGINT, SIGTERM or SIGHUP came
};

// SDL's audio thread reads it until the device is closed.
Playback playback;

// The terminal as it was, put back however the player ends (also from a signal handler).
struct Terminal {
    int fd = -1; // the keys' terminal while it is raw, else -1
    termios saved{};
    bool statusOnTerminal = false; // the cursor was hidden there
};

Terminal terminal;

void restoreTerminal() {
    if (terminal.statusOnTerminal) {
        static const char show[]         = "\033[?25h";
        [[maybe_unused]] const ssize_t n = write(STDOUT_FILENO, show, sizeof show - 1);
        terminal.statusOnTerminal        = false;
    }
    if (terminal.fd >= 0) {
        // TCSAFLUSH drops the keys typed but not read: none of them reaches the shell afterwards.
        tcsetattr(terminal.fd, TCSAFLUSH, &terminal.saved);
        terminal.fd = -1;
    }
}

void askToStop(int) {
    playback.stopAsked.store(true);
}

// A crash puts the terminal back before the process ends as the signal would end it.
void onFatalSignal(int signal) {
    restoreTerminal();
    ::signal(signal, SIG_DFL);
    raise(signal);
}

bool enterRawMode(int fd, bool statusOnTerminal) {
    if (fd < 0 || isatty(fd) == 0 || tcgetattr(fd, &terminal.saved) != 0)
        return false;
    termios raw = terminal.saved;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG | IEXTEN));
    raw.c_iflag &= static_cast<tcflag_t>(~(IXON | ICRNL));
    raw.c_cc[VMIN]  = 0;
    raw.c_cc[VTIME] = 0;
    terminal.fd     = fd;
    if (tcsetattr(fd, TCSANOW, &raw) != 0) {
        terminal.fd = -1;
        return false;
    }
    terminal.statusOnTerminal = statusOnTerminal;
    if (statusOnTerminal) {
        static const char hide[]         = "\033[?25l";
        [[maybe_unused]] const ssize_t n = write(STDOUT_FILENO, hide, sizeof hide - 1);
    }
    for (const int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        signal(s, onFatalSignal);
    std::atexit(restoreTerminal);
    return true;
}

// Starts a pass at the stretch's first row.
void startPass(Playback& p) {
    PlayerStartAt(p.request.from.order, p.request.from.row);
    p.stretch          = Stretch{p.stretch.to};
    p.stretch.previous = PlayerPosition();
    p.played.store(0);
}

// SDL's audio thread: the song mixed and saturated into the device's buffer.
void SDLCALL fill(void*, Uint8* stream, int len) {
    Playback& p    = playback;
    auto* out      = reinterpret_cast<int16_t*>(stream);
    int32_t frames = len / 4;
    while (frames > 0) {
        if (p.ended.load(std::memory_order_relaxed) || p.paused.load(std::memory_order_relaxed)) {
            std::memset(out, 0, static_cast<size_t>(frames) * 4);
            return;
        }
        int32_t n = p.stretch.atLast ? 1 : (frames < MixChunk ? frames : MixChunk);
        if (HeldSong* next = p.pending.load(std::memory_order_acquire)) {
            n = FramesBeforeRowBoundary(*p.record, n);
            if (n == 0) {
                SwapSongAtRowBoundary(*p.record, *next->record);
                p.pending.store(nullptr, std::memory_order_release);
                p.swaps.fetch_add(1, std::memory_order_release);
                continue;
            }
        }
        PlayerMix(n, p.mix);
        const uint16_t position = PlayerPosition();
        if (pastEnd(p.stretch, position, LoadLoopOrder(*p.record) != 0)) {
            if (p.request.loop) {
                startPass(p);
            } else {
                p.ended.store(true, std::memory_order_release);
            }
            continue; // those frames belong to what comes after the stretch
        }
        ClipToPcm16(p.mix, out, static_cast<uint32_t>(2 * n));
        out += 2 * n;
        frames -= n;
        p.position.store(position, std::memory_order_relaxed);
        p.played.fetch_add(n, std::memory_order_relaxed);
        for (int32_t c = 0; c < p.channels; ++c) {
            const Channel& channel = p.record->channels[c];
            const uint32_t volume  = channel.mixVolume < 128 ? channel.mixVolume : 128;
            p.meters[c].store(channel.active != 0 ? static_cast<uint8_t>(1 + volume) : 0,
                              std::memory_order_relaxed);
        }
    }
}

// The stretch mixed silently on a player of its own: its frames and where each row begins.
Measure measureStretch(const std::vector<uint8_t>& image, const PlayRequest& request, SongPos to) {
    std::vector<uint8_t> copy = image;
    auto record               = std::make_unique<ModulePlayer>();
    ModulePlayer* const was   = activePlayer;
    PlayerLoad(copy.data(), static_cast<uint32_t>(copy.size()), record.get());
    Measure m;
    if (PlayerStartAt(request.from.order, request.from.row)) {
        Stretch stretch{to};
        stretch.previous = PlayerPosition();
        m.rows.push_back({stretch.previous, 0});
        int32_t mix[2 * MixChunk];
        for (int64_t frames = 0; frames < MostFrames;) {
            const int32_t n = stretch.atLast ? 1 : MixChunk;
            PlayerMix(n, mix);
            const uint16_t position = PlayerPosition();
            if (pastEnd(stretch, position, false)) {
                m.frames = frames;
                break;
            }
            if (position != m.rows.back().first)
                m.rows.push_back({position, frames});
            frames += n;
        }
    }
    activePlayer = was;
    return m;
}

std::string timeText(int64_t frames) {
    const int64_t tenths = frames * 10 / 44100;
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld.%lld", static_cast<long long>(tenths / 600),
                  static_cast<long long>(tenths / 10 % 60), static_cast<long long>(tenths % 10));
    return text;
}

// A cell of a row in the source's notation: "C-4 01 v64 A0C", "... .. ... ...".
std::string cellText(const ImageEntry* e) {
    char text[32];
    if (e == nullptr)
        return "... .. ... ...";
    const std::string note = (e->head & EntryHasNote) && e->note != 0 ? NoteName(e->note) : "...";
    char instrument[4]     = "..";
    if ((e->head & EntryHasNote) && e->instrument != 0)
        std::snprintf(instrument, sizeof instrument, "%02u", e->instrument % 100u);
    char volume[8] = "...";
    if ((e->head & EntryHasVolume) && e->volume != 0) {
        const uint8_t command = static_cast<uint8_t>(e->volume >> 4);
        const char* letters   = "??????du???hp??g";
        if (e->volume >= 0x10 && e->volume <= 0x50)
            std::snprintf(volume, sizeof volume, "v%02u", e->volume - 0x10u);
        else
            std::snprintf(volume, sizeof volume, "%c%02u", letters[command], e->volume & 15u);
    }
    char effect[8] = "...";
    if (e->head & EntryHasEffect) {
        const char* hex = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
        if (e->effect >= 36)
            std::snprintf(effect, sizeof effect, "E%c%c", hex[(e->effect - 36) & 15], hex[e->param & 15]);
        else
            std::snprintf(effect, sizeof effect, "%c%c%c", hex[e->effect], hex[e->param >> 4],
                          hex[e->param & 15]);
    }
    std::snprintf(text, sizeof text, "%s %s %s %s", note.c_str(), instrument, volume, effect);
    return text;
}

// The cells of a row, one a channel.
std::vector<std::string> rowCells(const ImageView& view, SongPos at, int32_t channels) {
    std::vector<std::string> cells(static_cast<size_t>(channels), cellText(nullptr));
    if (at.order < 0 || static_cast<uint32_t>(at.order) >= view.orderCount)
        return cells;
    const uint32_t pattern = view.orders[static_cast<size_t>(at.order)];
    if (pattern >= view.patterns.size() || static_cast<size_t>(at.row) >= view.patterns[pattern].rows.size())
        return cells;
    for (const ImageEntry& e : view.patterns[pattern].rows[static_cast<size_t>(at.row)])
        if (e.channel < cells.size())
            cells[e.channel] = cellText(&e);
    return cells;
}

// The words of the state: paused, the order held, the channels left out.
std::string stateWords(uint32_t muted, int32_t channels, bool paused, bool held, SongPos at) {
    std::string words;
    if (paused)
        words += "  paused";
    if (held) {
        words += "  loop ";
        words += std::to_string(at.order);
    }
    const uint32_t all = channels >= 32 ? 0xFFFFFFFFu : (1u << channels) - 1;
    if ((muted & all) != 0 && __builtin_popcount(~muted & all) == 1) {
        words += "  solo ";
        words += std::to_string(__builtin_ctz(~muted & all) + 1);
    } else if ((muted & all) != 0) {
        words += "  mute";
        for (int32_t c = 0; c < channels; ++c)
            if ((muted >> c) & 1) {
                words += ' ';
                words += std::to_string(c + 1);
            }
    }
    return words;
}

// The keys as they arrive: one key a byte, the arrows as escape sequences.
enum class Key { None, Space, Left, Right, Up, Down, Loop, Reload, Mute, Solo, SoloNext, All, Quit, Suspend };

struct KeyPress {
    Key key         = Key::None;
    int32_t channel = 0; // 0-based, for Mute and Solo
};

// Reads the keys waiting in bytes from at; the escape byte alone is Escape.
KeyPress nextKey(const std::string& bytes, size_t& at) {
    const char c = bytes[at++];
    if (c == '\033') {
        if (at < bytes.size() && (bytes[at] == '[' || bytes[at] == 'O')) {
            ++at;
            while (at < bytes.size() && bytes[at] >= 0x30 && bytes[at] <= 0x3F)
                ++at; // a sequence's parameters ("\033[1;5C")
            const char final = at < bytes.size() ? bytes[at++] : '\0';
            switch (final) {
            case 'A':
                return {Key::Up};
            case 'B':
                return {Key::Down};
            case 'C':
                return {Key::Right};
            case 'D':
                return {Key::Left};
            default:
                return {}; // another key's sequence
            }
        }
        return {Key::Quit};
    }
    static const char shifted[] = "!@#$%^&*"; // Shift with 1 .. 8 on the common keyboards
    if (c >= '1' && c <= '8')
        return {Key::Mute, c - '1'};
    if (const char* s = std::strchr(shifted, c); s != nullptr && c != '\0')
        return {Key::Solo, static_cast<int32_t>(s - shifted)};
    switch (c) {
    case ' ':
        return {Key::Space};
    case 'l':
    case 'L':
        return {Key::Loop};
    case 'r':
    case 'R':
        return {Key::Reload};
    case 's':
    case 'S':
        return {Key::SoloNext};
    case '0':
        return {Key::All};
    case 'q':
    case 'Q':
    case 3:
    case 28:
        return {Key::Quit}; // Ctrl-C, Ctrl-\ (the terminal is raw)
    case 26:
        return {Key::Suspend}; // Ctrl-Z
    default:
        return {};
    }
}

// The song read again for R: a source folder compiled, or an image file checked.
bool readSongAgain(const std::string& path, std::vector<uint8_t>& image, std::string& error) {
    std::error_code folder;
    if (std::filesystem::is_directory(path, folder))
        return BuildSongImage(path, image, error);
    if (!ReadInputFile(path, image, error))
        return false;
    if (const char* reason = CheckModuleImage(image.data(), static_cast<uint32_t>(image.size()))) {
        error = path + ": not a playable song image: " + reason;
        return false;
    }
    return true;
}

// The main thread's side of playing: the device, the keys and what the status says.
class Player {
  public:
    Player(SDL_AudioDeviceID audio, FILE* out) : device(audio), status(out) {}

    // Reads and carries out the keys waiting, at most a tenth of a second after the last draw.
    void readKeys() {
        Playback& p = playback;
        if (terminal.fd < 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            return;
        }
        pollfd waiting = {terminal.fd, POLLIN, 0};
        if (poll(&waiting, 1, 100) <= 0)
            return;
        char buffer[64];
        const ssize_t n = read(terminal.fd, buffer, sizeof buffer);
        if (n <= 0)
            return;
        std::string bytes(buffer, static_cast<size_t>(n));
        if (bytes == "\033") {
            // An arrow's sequence may come a moment after its escape byte.
            pollfd more = {terminal.fd, POLLIN, 0};
            if (poll(&more, 1, 30) > 0) {
                const ssize_t m = read(terminal.fd, buffer, sizeof buffer);
                if (m > 0)
                    bytes.append(buffer, static_cast<size_t>(m));
            }
        }
        for (size_t at = 0; at < bytes.size() && !p.stopAsked.load();)
            act(nextKey(bytes, at));
    }

    void draw(bool last) {
        Playback& p = playback;
        std::vector<uint8_t> meters(static_cast<size_t>(p.channels));
        for (int32_t c = 0; c < p.channels; ++c)
            meters[static_cast<size_t>(c)] = p.meters[c].load(std::memory_order_relaxed);
        const SongPos at = SongPosUnpack(p.position.load(std::memory_order_relaxed));
        const std::string line =
            PlayStatusLine(at, p.played.load(std::memory_order_relaxed), p.measure.frames, meters, muted) +
            stateWords(muted, p.channels, p.paused.load(), held, at);
        if (!terminal.statusOnTerminal) {
            if (!message.empty() && message != said) {
                std::fprintf(status, "\r%s\n", message.c_str());
                said = message;
            }
            std::fprintf(status, "\r%s%s", line.c_str(), last ? "\n" : "");
            std::fflush(status);
            return;
        }
        // The block: the status line, the row of every channel, the last word said.
        winsize size{};
        const size_t width =
            ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 ? size.ws_col : 80;
        const size_t perLine                 = std::max<size_t>(1, (width - 1) / (CellWidth + 5));
        std::vector<std::string> lines       = {line};
        const std::vector<std::string> cells = rowCells(p.shown->view, at, p.channels);
        for (size_t c = 0; c < cells.size(); c += perLine) {
            std::string row;
            for (size_t i = c; i < std::min(cells.size(), c + perLine); ++i) {
                char label[24];
                std::snprintf(label, sizeof label, "%2zu ", i + 1);
                row += label + ((muted >> i) & 1 ? std::string(CellWidth, '-') : cells[i]) + "  ";
            }
            lines.push_back(row);
        }
        lines.push_back(message);
        // Back up to the block's first line, then each line over the one drawn before.
        std::string out;
        if (drawnLines > 1) {
            out += "\033[";
            out += std::to_string(drawnLines - 1);
            out += 'A';
        }
        for (size_t i = 0; i < lines.size(); ++i) {
            out += '\r';
            out.append(lines[i], 0, width - 1);
            out += "\033[K";
            if (i + 1 < lines.size() || last)
                out += '\n';
        }
        std::fputs(out.c_str(), status);
        std::fflush(status);
        drawnLines = lines.size();
    }

    // After the callback swapped a song in: the status shows the new song's rows, and the songs no
    // longer played from are let go. (The stretch keeps the length and rows measured at the start.)
    void noticeSwaps() {
        Playback& p        = playback;
        const int32_t done = p.swaps.load(std::memory_order_acquire);
        if (done == swapsSeen)
            return;
        swapsSeen = done;
        p.shown   = p.songs.back().get();
        message   = "R: playing " + p.request.reload + " from " + [](SongPos at) {
            return std::to_string(at.order) + ":" + std::to_string(at.row);
        }(SongPosUnpack(p.position.load()));
        SDL_LockAudioDevice(device);
        // The first song's image is where the playing record was loaded from; the last is playing.
        for (size_t i = 1; i + 1 < p.songs.size();)
            if (SongImageInUse(*p.record, p.songs[i]->image))
                ++i;
            else
                p.songs.erase(p.songs.begin() + static_cast<std::ptrdiff_t>(i));
        SDL_UnlockAudioDevice(device);
    }

  private:
    void act(const KeyPress& k) {
        Playback& p        = playback;
        const uint32_t all = p.channels >= 32 ? 0xFFFFFFFFu : (1u << p.channels) - 1;
        if (soloNext && k.key == Key::Mute) {
            soloNext = false;
            act({Key::Solo, k.channel});
            return;
        }
        soloNext = false;
        switch (k.key) {
        case Key::Space:
            p.paused.store(!p.paused.load());
            break;
        case Key::Left:
        case Key::Right:
        case Key::Up:
        case Key::Down:
            move(k.key);
            break;
        case Key::Loop:
            held = !held;
            SDL_LockAudioDevice(device);
            PlayerLoopOrder(held);
            SDL_UnlockAudioDevice(device);
            message = held ? "L: holding the order" : "L: letting the order go";
            break;
        case Key::Reload:
            reload();
            break;
        case Key::Mute:
            if (k.channel < p.channels) {
                muted ^= 1u << k.channel;
                message = std::string((muted >> k.channel) & 1 ? "muted " : "unmuted ") +
                          std::to_string(k.channel + 1);
            }
            break;
        case Key::Solo:
            if (k.channel < p.channels) {
                const uint32_t alone = all & ~(1u << k.channel);
                muted                = (muted & all) == alone ? 0 : alone;
                message = muted != 0 ? "solo " + std::to_string(k.channel + 1) : std::string("every channel");
            }
            break;
        case Key::SoloNext:
            soloNext = true;
            message  = "S: solo which channel (1 to " + std::to_string(std::min(p.channels, 8)) + ")?";
            break;
        case Key::All:
            muted   = 0;
            message = "every channel";
            break;
        case Key::Quit:
            p.stopAsked.store(true);
            break;
        case Key::Suspend:
            suspend();
            break;
        case Key::None:
            break;
        }
        PlayerMuteChannels(muted);
    }

    // Left and Right: the first row of the order before or after; Up and Down: 8 rows, over the
    // rows the stretch plays, in the order it plays them.
    void move(Key key) {
        Playback& p         = playback;
        const auto& rows    = p.measure.rows;
        const uint16_t here = p.position.load();
        size_t at           = 0;
        for (size_t i = 0; i < rows.size(); ++i)
            if (!SongPosBefore(SongPosUnpack(here), SongPosUnpack(rows[i].first)))
                at = i;
        const int32_t order = SongPosUnpack(rows[at].first).order;
        size_t target       = at;
        if (key == Key::Up)
            target = at >= 8 ? at - 8 : 0;
        else if (key == Key::Down)
            target = std::min(rows.size() - 1, at + 8);
        else if (key == Key::Right) {
            while (target + 1 < rows.size() && SongPosUnpack(rows[target].first).order == order)
                ++target;
        } else {
            size_t first = at;
            while (first > 0 && SongPosUnpack(rows[first - 1].first).order == order)
                --first;
            target = first;
            if (first > 0) {
                const int32_t before = SongPosUnpack(rows[first - 1].first).order;
                target               = first - 1;
                while (target > 0 && SongPosUnpack(rows[target - 1].first).order == before)
                    --target;
            }
        }
        const SongPos to = SongPosUnpack(rows[target].first);
        SDL_LockAudioDevice(device);
        PlayerStartAt(to.order, to.row);
        p.stretch          = Stretch{p.stretch.to};
        p.stretch.previous = PlayerPosition();
        p.position.store(PlayerPosition());
        p.played.store(rows[target].second);
        SDL_UnlockAudioDevice(device);
        message = "to " + std::to_string(to.order) + ":" + std::to_string(to.row);
    }

    void reload() {
        Playback& p = playback;
        if (p.request.reload.empty()) {
            message = "R: the built-in song cannot be read again; play a source folder or a file";
            return;
        }
        auto song = std::make_unique<HeldSong>();
        std::string error;
        if (!readSongAgain(p.request.reload, song->image, error) ||
            !ReadImage(song->image, song->view, error)) {
            message = "R: " + error;
            return;
        }
        song->record = std::make_unique<ModulePlayer>();
        SDL_LockAudioDevice(device);
        // The load records the new record as the player's; the playing one goes on being it.
        PlayerLoad(song->image.data(), static_cast<uint32_t>(song->image.size()), song->record.get());
        const char* refused = PlayerLoadError();
        activePlayer        = p.record.get();
        const bool waiting  = p.pending.load() != nullptr;
        if (refused == nullptr && !waiting) {
            p.songs.push_back(std::move(song));
            p.pending.store(p.songs.back().get(), std::memory_order_release);
        }
        SDL_UnlockAudioDevice(device);
        message = refused != nullptr ? "R: " + p.request.reload + ": " + refused
                  : waiting          ? std::string("R: the last reading is still to be heard; press R again")
                                     : "R: read " + p.request.reload + " again; heard from the next row";
    }

    // Ctrl-Z: the terminal put back and the sound held while the shell has it.
    void suspend() {
        const termios raw = [] {
            termios now{};
            tcgetattr(terminal.fd, &now);
            return now;
        }();
        const int fd          = terminal.fd;
        const bool onTerminal = terminal.statusOnTerminal;
        SDL_PauseAudioDevice(device, 1);
        restoreTerminal();
        raise(SIGTSTP);
        // Going on after fg.
        tcsetattr(fd, TCSANOW, &raw);
        terminal.fd               = fd;
        terminal.statusOnTerminal = onTerminal;
        if (onTerminal) {
            static const char hide[]         = "\033[?25l";
            [[maybe_unused]] const ssize_t n = write(STDOUT_FILENO, hide, sizeof hide - 1);
        }
        drawnLines = 0;
        SDL_PauseAudioDevice(device, 0);
    }

    SDL_AudioDeviceID device;
    FILE* status;
    uint32_t muted    = 0;
    bool held         = false;
    bool soloNext     = false;
    int32_t swapsSeen = 0;
    size_t drawnLines = 0;
    std::string message, said;
};

} // namespace

SongPos SongListEnd(const std::vector<uint8_t>& image) {
    ImageView view;
    std::string error;
    if (!ReadImage(image, view, error) || view.orderCount == 0) {
        return {0, 0};
    }
    const uint32_t last    = view.orderCount - 1;
    const uint32_t pattern = view.orders[last];
    const uint32_t rows    = pattern < view.patterns.size() ? view.patterns[pattern].rowCount : 1;
    return {static_cast<int32_t>(last), static_cast<int32_t>(rows == 0 ? 0 : rows - 1)};
}

std::string PlayStatusLine(SongPos at, int64_t playedFrames, int64_t totalFrames,
                           const std::vector<uint8_t>& meters, uint32_t muted) {
    char where[16];
    std::snprintf(where, sizeof where, "%3d:%-2d", at.order, at.row);
    std::string line =
        std::string(where) + "  " + timeText(playedFrames) + " / " + timeText(totalFrames) + "  |";
    for (size_t c = 0; c < meters.size(); ++c) {
        const uint8_t meter = meters[c];
        const int32_t cells = meter == 0 ? 0 : (4 * (meter - 1) + 127) / 128;
        if (c < 32 && ((muted >> c) & 1)) {
            line += "mute|";
            continue;
        }
        for (int32_t cell = 0; cell < 4; ++cell) {
            line += meter == 0 ? ' ' : cell < cells ? '#' : '.';
        }
        line += '|';
    }
    return line;
}

int PlaySong(const std::vector<uint8_t>& image, const PlayRequest& request, FILE* status,
             std::string& error) {
    Playback& p      = playback;
    const SongPos to = request.toGiven ? request.to : SongListEnd(image);
    p.measure        = measureStretch(image, request, to);
    if (p.measure.frames <= 0) {
        error = "the song never plays from " + std::to_string(request.from.order) + ":" +
                std::to_string(request.from.row) + " to the end of " + std::to_string(to.order) + ":" +
                std::to_string(to.row);
        return 1;
    }

    p.request = request;
    p.stretch = Stretch{to};
    p.songs.push_back(std::make_unique<HeldSong>());
    p.shown        = p.songs.back().get();
    p.shown->image = image;
    std::string ignored;
    ReadImage(image, p.shown->view, ignored);
    PlayerLoad(p.shown->image.data(), static_cast<uint32_t>(p.shown->image.size()), p.record.get());
    p.channels =
        static_cast<int32_t>(p.record->header.channelCount < 32 ? p.record->header.channelCount : 32);
    startPass(p);
    p.position.store(PlayerPosition());

    // Our own handlers for SIGINT, SIGTERM and SIGHUP, not SDL's (which would only queue an event).
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    struct sigaction stop = {};
    stop.sa_handler       = askToStop;
    sigemptyset(&stop.sa_mask);
    for (const int s : {SIGINT, SIGTERM, SIGHUP})
        sigaction(s, &stop, nullptr);
    sdlQuietLibraries(); // ALSA's own complaints stay out of the terminal: the line below says it
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("no sound device (") + SDL_GetError() + ")";
        return 1;
    }
    SDL_AudioSpec want             = {};
    want.freq                      = 44100;
    want.format                    = AUDIO_S16LSB;
    want.channels                  = 2;
    want.samples                   = DeviceFrames;
    want.callback                  = fill;
    SDL_AudioSpec have             = {};
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        error = std::string("no sound device (") + SDL_GetError() + ")";
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return 1;
    }

    enterRawMode(request.keys, isatty(fileno(status)) != 0);
    Player player(device, status);
    SDL_PauseAudioDevice(device, 0);
    while (!p.stopAsked.load() && !p.ended.load(std::memory_order_acquire)) {
        player.draw(false);
        player.readKeys();
        player.noticeSwaps();
    }
    if (p.ended.load()) {
        // What the device still holds plays out.
        std::this_thread::sleep_for(std::chrono::milliseconds(2 * DeviceFrames * 1000 / 44100 + 20));
    }
    SDL_CloseAudioDevice(device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    player.draw(true);
    restoreTerminal();
    return 0;
}
