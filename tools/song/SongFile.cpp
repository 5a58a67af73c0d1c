// Reader of song.txt, the song's header settings and its order list: one line a setting, read
// through the table of setting keys below.
#include "tools/song/SourceFiles.h"
#include "tools/song/SourceText.h"

namespace {

// One line of song.txt as its key's reader sees it, with what the file has shown so far.
struct SongLine : SourceLine {
    SongSource& song;
    bool& haveOrders; // an "orders" line was read
    int& restartLine; // the line of the "restart" setting, 0 = none
};

using SongSetting = SourceSetting<SongLine>;

// A setting of one whole number lo..hi into a field of the song.
template <auto Field, long Lo, long Hi> bool wholeSetting(SongLine& line) {
    return ReadWholeSetting<Field, Lo, Hi>(line, line.song);
}

bool readTitle(SongLine& line) {
    line.song.title = line.words.size() > 1 ? line.words[1] : "";
    return true;
}

bool readRestart(SongLine& line) {
    if (!wholeSetting<&SongSource::restartOrder, 0, 255>(line))
        return false;
    line.restartLine = line.place.line;
    return true;
}

bool readPeriods(SongLine& line) {
    const std::vector<std::string>& w = line.words;
    long lo = 0, hi = 0;
    if (w.size() != 3 || !ReadWholeNumber(w[1], -32768, 32767, lo) ||
        !ReadWholeNumber(w[2], -32768, 32767, hi) || lo >= hi) {
        line.error =
            PlaceMessage(line.place, "periods takes the lowest and the highest period, lowest first");
        return false;
    }
    line.song.periodMin = static_cast<int32_t>(lo);
    line.song.periodMax = static_cast<int32_t>(hi);
    return true;
}

// One pan for every channel, or 32 pans, one a channel slot.
bool readPan(SongLine& line) {
    const std::vector<std::string>& w = line.words;
    if (w.size() != 2 && w.size() != 33) {
        line.error = PlaceMessage(line.place, "pan takes one pan for every channel or 32 pans");
        return false;
    }
    for (size_t i = 1; i < w.size(); ++i) {
        long v = 0;
        if (!ReadWholeNumber(w[i], 0, 255, v)) {
            line.error = PlaceMessage(line.place, "a pan is 0 to 255: '" + w[i] + "'");
            return false;
        }
        if (w.size() == 2)
            line.song.channelPan.fill(static_cast<uint8_t>(v));
        else
            line.song.channelPan[i - 1] = static_cast<uint8_t>(v);
    }
    return true;
}

bool readTuning(SongLine& line) {
    const std::vector<std::string>& w = line.words;
    double hz                         = 0;
    if (w.size() != 2 || !ReadNumber(w[1], hz) || !NumberInRange(hz, 20, 2000)) {
        line.error = PlaceMessage(line.place, "tuning takes the frequency in Hz of written C-4 at octave 0");
        return false;
    }
    line.song.tuningHz = hz;
    return true;
}

// "orders" lists the played orders, "after" the order-list bytes stored past them; either may
// come on several lines, each adding to its list.
bool readOrderList(SongLine& line, std::vector<uint8_t>& list) {
    const std::vector<std::string>& w = line.words;
    for (size_t i = 1; i < w.size(); ++i) {
        long v = 0;
        if (!ReadWholeNumber(w[i], 0, 255, v)) {
            line.error = PlaceMessage(line.place, "an order names a pattern 0 to 255: '" + w[i] + "'");
            return false;
        }
        list.push_back(static_cast<uint8_t>(v));
    }
    return true;
}

bool readOrders(SongLine& line) {
    if (!readOrderList(line, line.song.orders))
        return false;
    line.haveOrders = true;
    return true;
}

bool readAfter(SongLine& line) {
    return readOrderList(line, line.song.afterOrders);
}

// clang-format off
const SongSetting SongSettings[] = {
    {"title",    readTitle},
    {"speed",    wholeSetting<&SongSource::speed, 1, 31>},
    {"tempo",    wholeSetting<&SongSource::tempo, 32, 255>},
    {"flags",    wholeSetting<&SongSource::flags, 0, 65535>},
    {"restart",  readRestart},
    {"channels", wholeSetting<&SongSource::channelCount, 1, 32>},
    {"periods",  readPeriods},
    {"pan",      readPan},
    {"tuning",   readTuning},
    {"orders",   readOrders},
    {"after",    readAfter},
};
// clang-format on

} // namespace

bool ReadSongFile(const std::string& path, SongSource& song, std::string& error) {
    std::vector<std::string> lines;
    if (!ReadSourceLines(path, lines, error))
        return false;
    song.channelPan.fill(128);
    bool haveOrders = false;
    int restartLine = 0;
    SourcePlace place{path, 0};
    for (const std::string& raw : lines) {
        ++place.line;
        const std::vector<std::string> w = SourceWords(StripSourceComment(raw));
        if (w.empty())
            continue;
        const SongSetting* setting = FindSourceSetting(SongSettings, w[0]);
        if (setting == nullptr) {
            error = PlaceMessage(place, "unknown setting '" + w[0] + "'");
            return false;
        }
        SongLine line{{w, place, error}, song, haveOrders, restartLine};
        if (!setting->read(line))
            return false;
    }
    if (!haveOrders || song.orders.empty()) {
        error = PlaceMessage(place, "the order list is missing");
        return false;
    }
    if (song.orders.size() + song.afterOrders.size() > 256) {
        error = PlaceMessage(place, "the order list holds at most 256 entries");
        return false;
    }
    if (song.restartOrder >= song.orders.size()) {
        error = PlaceMessage(SourcePlace{path, restartLine},
                             "restart names order " + std::to_string(song.restartOrder) + ", past the " +
                                 std::to_string(song.orders.size()) + " played orders (0 to " +
                                 std::to_string(song.orders.size() - 1) + ")");
        return false;
    }
    return true;
}
