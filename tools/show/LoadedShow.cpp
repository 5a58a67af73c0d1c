// Loading a show source into records of the show's own types, field by field as the generated C++
// writes them (tools/show/ShowCpp.cpp), so that a source drawn from here and the same source
// compiled into the show draw the same frames.
#include "tools/show/LoadedShow.h"

#include "tools/show/ShowNames.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Turns a parsed show source into the script table and records the runtime draws from, and moves a
// running show's state onto a freshly loaded one. load fills each record list in the order of its
// source list, so an index found by name in the source serves the record list too; the lookups and
// carryFrom rest on that. The script entries hold bare pointers into those lists, and so do ring
// and word records into flips, colours and windows. Pointed-to data is therefore built before what
// points at it, and carryFrom then writes only in place. On a reload, load runs first and
// carryFrom second.
template <typename Source> size_t indexOf(const std::vector<Source>& list, const std::string& name) {
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].name == name)
            return i;
    return list.size();
}

// The mesh name must be a known one, as the lookup's result is used without a null test; readMesh
// turns unknown names away. The vertex and index arrays are pointed at, not copied.
MeshParams meshRecord(const MeshSource& m, const Color4& colour) {
    const ShowMeshName* mesh = FindShowMesh(m.mesh);
    MeshParams p             = {};
    p.vertices               = mesh->vertices;
    p.indices                = mesh->indices;
    p.vertexCount            = mesh->vertexCount;
    p.triangleCount          = mesh->triangleCount;
    p.fieldOfView            = m.fieldOfView;
    p.fieldOfViewRate        = m.fieldOfViewRate;
    p.nearDistance           = m.nearDistance;
    p.nearRate               = m.nearRate;
    p.farDistance            = m.farDistance;
    p.farRate                = m.farRate;
    p.positionX              = m.position.x;
    p.positionY              = m.position.y;
    p.positionZ              = m.position.z;
    p.positionRateX          = m.positionRate.x;
    p.positionRateZ          = m.positionRate.z;
    p.positionRateY          = m.positionRate.y;
    p.rotationX              = m.rotation.x;
    p.rotationY              = m.rotation.y;
    p.rotationZ              = m.rotation.z;
    p.rotationRateX          = m.rotationRate.x;
    p.rotationRateY          = m.rotationRate.y;
    p.rotationRateZ          = m.rotationRate.z;
    p.scaleX                 = m.scale.x;
    p.scaleY                 = m.scale.y;
    p.scaleZ                 = m.scale.z;
    p.scaleRateX             = m.scaleRate.x;
    p.scaleRateY             = m.scaleRate.y;
    p.scaleRateZ             = m.scaleRate.z;
    p.color                  = colour;
    p.depthTest              = m.depthTest ? 1 : 0;
    p.blend                  = m.blend ? 1 : 0;
    // The source says whether culling is on, the record whether it is off, so the value turns
    // round here.
    p.noCulling              = m.culling ? 0 : 1;
    p.indexKind              = MeshIndexBytes;
    p.lastSeconds            = 0.0;
    return p;
}

// The name an entry of a record goes by when its kind has several records.
std::string recordEntryName(const std::string& kind, const std::string& record) {
    // rfind with position 0 matches only at the very start, which makes it a prefix test: kind
    // "fade" with record "flash" gives "fade-flash", while a record already called "fade-flash"
    // keeps its name and isn't prefixed twice.
    return record.rfind(kind + "-", 0) == 0 ? record : kind + "-" + record;
}

} // namespace

// Can be called again on the same object, as each list is cleared or assigned anew. Pointers
// handed out earlier by script() or the lookups are then no longer valid.
void LoadedShow::load(const ShowSource& source) {
    // The copy is kept because the lookups and a later carryFrom need the record names and start
    // values, which the records themselves don't all hold.
    from = source;
    crawlers.clear();
    for (const CrawlerSource& c : source.crawlers)
        crawlers.push_back(CrawlerParams{0.0f, 0.0f, c.period});
    fades.clear();
    // The zeros and the null are the run-time part: no run going on, no start time and no script
    // entry that owns a run.
    for (const FadeSource& f : source.fades)
        fades.push_back(FadeParams{ShowColourOf(source, f.colour), f.duration,
                                   static_cast<uint8_t>(f.rising ? 1 : 0), 0, 0.0, nullptr});
    flips = source.ringFlips;
    // One flag per flip, and at least one, so that the rings get a real address even when the
    // source has no flips. Both lists have their final size before the rings take their data
    // pointers, and all rings share them.
    fired.assign(std::max<size_t>(flips.size(), 1), 0);
    rings.clear();
    for (const RingSource& r : source.rings)
        rings.push_back(RingParams{r.alpha, r.angle, r.ringCount, r.shapesFirst, r.shapesStep, r.phaseStep,
                                   r.outerRadius, r.innerRadius, r.spinRate,
                                   static_cast<int8_t>(flips.size()), flips.data(), fired.data()});
    meshes.clear();
    for (const MeshSource& m : source.meshes)
        meshes.push_back(meshRecord(m, ShowColourOf(source, m.colour)));

    // Each window as wide as the most cells a record of it draws, zero at start.
    windowNames.clear();
    std::vector<size_t> widths;
    // Gathers the distinct window names in order of first use, with the widest need of each. Lines
    // that read straight from their text need no buffer and are passed over.
    for (const WordSource& w : source.words) {
        if (w.window == WordWindowText)
            continue;
        const auto at = std::find(windowNames.begin(), windowNames.end(), w.window);
        if (at == windowNames.end()) {
            windowNames.push_back(w.window);
            widths.push_back(w.glyphCount);
        } else {
            // For example, two lines with 20 and 32 cells that name the same window share one
            // buffer of 32.
            size_t& width = widths[static_cast<size_t>(at - windowNames.begin())];
            width         = std::max<size_t>(width, w.glyphCount);
        }
    }
    windows.clear();
    // Kept beyond load because carryFrom needs both shows' widths to bound its copy.
    windowWidths = widths;
    for (const size_t width : widths) {
        // Each buffer is its own allocation, so the list may grow without moving cells that a
        // record will point at.
        windows.push_back(std::make_unique<char[]>(width));
        std::memset(windows.back().get(), 0, width);
    }
    wordColours.clear();
    // The colours are all in place before the next loop takes their addresses; pushing a colour
    // and its word in one loop could move the earlier colours and leave pointers dangling.
    for (const WordSource& w : source.words)
        wordColours.push_back(ShowColourOf(source, w.colour));
    words.clear();
    for (size_t i = 0; i < source.words.size(); ++i) {
        const WordSource& w = source.words[i];
        // The label must be known, as with the mesh name; readWord checks it. The record points at
        // the found text itself rather than at a copy.
        char* text          = FindShowText(w.text)->text;
        const auto window   = std::find(windowNames.begin(), windowNames.end(), w.window);
        WordParams p        = {};
        p.text              = text;
        p.glyphCount        = w.glyphCount;
        p.phaseRate         = w.phaseRate;
        p.waveFrequency     = w.waveFrequency;
        p.waveHeight        = w.waveHeight;
        p.waveDepth         = w.waveDepth;
        p.scrollSpeed       = w.scrollSpeed;
        p.spacing           = w.spacing;
        p.scale             = w.scale;
        // Every window name other than the direct one was gathered above, so a name that isn't
        // found means the line uses its text as its window.
        p.window            = window == windowNames.end()
                                  ? text
                                  : windows[static_cast<size_t>(window - windowNames.begin())].get();
        p.cameraRotationX   = w.cameraRotation.x;
        p.cameraRotationY   = w.cameraRotation.y;
        p.cameraRotationZ   = w.cameraRotation.z;
        p.cameraOffsetX     = w.cameraOffset.x;
        p.cameraOffsetY     = w.cameraOffset.y;
        p.cameraOffsetZ     = w.cameraOffset.z;
        p.color             = &wordColours[i];
        p.depthTest         = w.depthTest ? 1 : 0;
        words.push_back(p);
    }

    // A kind with one record goes by the kind's name, one with several by the record's.
    const auto several = [&](RecordKind records) {
        switch (records) {
        case RecordKind::Crawler:
            return source.crawlers.size() > 1;
        case RecordKind::Fade:
            return source.fades.size() > 1;
        case RecordKind::Ring:
            return source.rings.size() > 1;
        case RecordKind::Mesh:
            return source.meshes.size() > 1;
        case RecordKind::Word:
            return source.words.size() > 1;
        case RecordKind::None:
            break;
        }
        return false;
    };
    entries.clear();
    names.clear();
    for (const ScriptSource& e : source.script) {
        // The kind must be known too, since the result is used at once. Its record kind picks the
        // list to search, so the same record name may occur in two lists without a clash.
        const ShowKindName* kind = FindShowKind(e.kind);
        void* params             = nullptr;
        switch (kind->records) {
        case RecordKind::Crawler:
            params = crawler(e.record);
            break;
        case RecordKind::Fade:
            params = fade(e.record);
            break;
        case RecordKind::Ring:
            params = ring(e.record);
            break;
        case RecordKind::Mesh:
            params = mesh(e.record);
            break;
        case RecordKind::Word:
            params = word(e.record);
            break;
        case RecordKind::None:
            break;
        }
        // params is null for a kind without records and for a record name that isn't found.
        entries.push_back(
            ScriptEntry{kind->kind, e.start.order, e.start.row, e.end.order, e.end.row, params});
        // With a single fade in the source its entry is shown as "fade"; with two, a record
        // "flash" is shown as "fade-flash". An entry that names no record goes by its kind in
        // either case.
        names.push_back(!e.record.empty() && several(kind->records) ? recordEntryName(e.kind, e.record)
                                                                    : e.kind);
    }
    // The terminator has no entry in names, and length() leaves it out by taking one off, which is
    // why length() may only be asked after a load.
    entries.push_back(ScriptEntry{nullptr, 0, 0, 0, 0, nullptr});
}

// A missing name gives the size of the list, which fails the bound and becomes null. With
// duplicate names the first one wins. The four lookups below work the same way.
CrawlerParams* LoadedShow::crawler(const std::string& name) {
    const size_t i = indexOf(from.crawlers, name);
    return i < crawlers.size() ? &crawlers[i] : nullptr;
}

FadeParams* LoadedShow::fade(const std::string& name) {
    const size_t i = indexOf(from.fades, name);
    return i < fades.size() ? &fades[i] : nullptr;
}

RingParams* LoadedShow::ring(const std::string& name) {
    const size_t i = indexOf(from.rings, name);
    return i < rings.size() ? &rings[i] : nullptr;
}

MeshParams* LoadedShow::mesh(const std::string& name) {
    const size_t i = indexOf(from.meshes, name);
    return i < meshes.size() ? &meshes[i] : nullptr;
}

WordParams* LoadedShow::word(const std::string& name) {
    const size_t i = indexOf(from.words, name);
    return i < words.size() ? &words[i] : nullptr;
}

namespace {

// A drifting value after its start moved by an edit: where it has drifted to, moved as much.
float moved(float now, float oldStart, float newStart) {
    // A value that started at 10 and has drifted to 14 becomes 16 when the start is edited to 12:
    // the drift of 4 is kept.
    return now + (newStart - oldStart);
}

} // namespace

// Both shows must have been loaded, and old must still be alive, since its entries and cells are
// read here. Records are matched by name, not position, so a record that was moved in its file
// keeps its state while a renamed one starts afresh. Values not copied here, such as rates and
// colours, stay as the new source gives them.
std::vector<size_t> LoadedShow::carryFrom(const LoadedShow& old) {
    for (size_t i = 0; i < crawlers.size(); ++i)
        if (const size_t j = indexOf(old.from.crawlers, from.crawlers[i].name); j < old.crawlers.size()) {
            crawlers[i].elapsed     = old.crawlers[j].elapsed;
            crawlers[i].lastSeconds = old.crawlers[j].lastSeconds;
        }
    for (size_t i = 0; i < fades.size(); ++i)
        if (const size_t j = indexOf(old.from.fades, from.fades[i].name); j < old.fades.size()) {
            fades[i].running      = old.fades[j].running;
            fades[i].startSeconds = old.fades[j].startSeconds;
            // The old owner points into the old show's table and can't be copied; it has to be
            // found again as an entry of this table.
            fades[i].owner        = nullptr;
            // The entry that began the run, as the new script has it: the same place naming the same
            // record, or else the first entry of the record with the same span.
            const ScriptEntry* owner = old.fades[j].owner;
            size_t k                 = 0;
            // Turns the owner's address into its index. A null owner, or one outside the old
            // table, runs to the end and leaves the new owner null.
            while (k < old.entries.size() && &old.entries[k] != owner)
                ++k;
            if (owner != nullptr && k < old.entries.size()) {
                // The place is tried first, so an entry whose span was edited still keeps its run.
                if (k < from.script.size() && from.script[k].record == from.fades[i].name)
                    fades[i].owner = &entries[k];
                // Needed when entries were added or removed above: if the owner was entry 4 and is
                // now entry 5, its unchanged span finds it. With no match the owner stays null.
                for (size_t e = 0; fades[i].owner == nullptr && e < from.script.size(); ++e)
                    if (from.script[e].record == from.fades[i].name &&
                        from.script[e].start.order == owner->startOrder &&
                        from.script[e].start.row == owner->startRow &&
                        from.script[e].end.order == owner->endOrder &&
                        from.script[e].end.row == owner->endRow)
                        fades[i].owner = &entries[e];
            }
        }
    // The flips fired stay fired where the new source keeps them.
    std::vector<bool> taken(old.flips.size(), false);
    // Flips are matched by song position, as their index shifts when the list is edited: old 4:0,
    // 8:0 against new 8:0, 12:0 gives the first new flag the old second one's value and leaves the
    // second at zero. Each old flip is used once.
    for (size_t f = 0; f < flips.size(); ++f)
        for (size_t g = 0; g < old.flips.size(); ++g)
            if (!taken[g] && old.flips[g].order == flips[f].order && old.flips[g].row == flips[f].row) {
                fired[f] = old.fired[g];
                taken[g] = true;
                break;
            }
    for (size_t i = 0; i < rings.size(); ++i)
        if (const size_t j = indexOf(old.from.rings, from.rings[i].name); j < old.rings.size()) {
            const RingSource &was = old.from.rings[j], &is = from.rings[i];
            rings[i].angle = moved(old.rings[j].angle, was.angle, is.angle);
            // A spin that flipped since the start goes on flipped.
            const bool flipped = std::signbit(old.rings[j].spinRate) != std::signbit(was.spinRate);
            // The size comes from the new source and only the sign from the running show: a source
            // spin of 0.5 now running at -0.5, edited to 0.8, goes on at -0.8.
            rings[i].spinRate  = flipped ? -is.spinRate : is.spinRate;
        }
    for (size_t i = 0; i < meshes.size(); ++i)
        if (const size_t j = indexOf(old.from.meshes, from.meshes[i].name); j < old.meshes.size()) {
            const MeshSource &was = old.from.meshes[j], &is = from.meshes[i];
            // The old record holds the drifted values and the old source their starts; both are
            // needed to tell drift from edit.
            const MeshParams& then = old.meshes[j];
            MeshParams& p          = meshes[i];
            p.fieldOfView          = moved(then.fieldOfView, was.fieldOfView, is.fieldOfView);
            p.nearDistance         = moved(then.nearDistance, was.nearDistance, is.nearDistance);
            p.farDistance          = moved(then.farDistance, was.farDistance, is.farDistance);
            p.positionX            = moved(then.positionX, was.position.x, is.position.x);
            p.positionY            = moved(then.positionY, was.position.y, is.position.y);
            p.positionZ            = moved(then.positionZ, was.position.z, is.position.z);
            p.rotationX            = moved(then.rotationX, was.rotation.x, is.rotation.x);
            p.rotationY            = moved(then.rotationY, was.rotation.y, is.rotation.y);
            p.rotationZ            = moved(then.rotationZ, was.rotation.z, is.rotation.z);
            p.scaleX               = moved(then.scaleX, was.scale.x, is.scale.x);
            p.scaleY               = moved(then.scaleY, was.scale.y, is.scale.y);
            p.scaleZ               = moved(then.scaleZ, was.scale.z, is.scale.z);
            p.lastSeconds          = then.lastSeconds;
        }
    // The windows' cells as they stand, as far as the new ones reach.
    for (size_t w = 0; w < windowNames.size(); ++w)
        for (size_t v = 0; v < old.windowNames.size(); ++v)
            if (old.windowNames[v] == windowNames[w])
                std::memcpy(windows[w].get(), old.windows[v].get(),
                            std::min(windowWidths[w], old.windowWidths[v]));
    // The tape length is set for every line, also one that old didn't have: a new line of a kind
    // already running isn't in the returned list and so gets no init from it.
    for (size_t i = 0; i < words.size(); ++i) {
        WordParams& p = words[i];
        p.tapeLength  = static_cast<int32_t>(std::strlen(p.text)) + 1; // as the scene's init sets it
        if (const size_t j = indexOf(old.from.words, from.words[i].name); j < old.words.size()) {
            p.offset      = old.words[j].offset;
            p.lastSeconds = old.words[j].lastSeconds;
            p.phase       = old.words[j].phase;
            p.position    = old.words[j].position;
        }
    }
    // The entries of kinds the running show has never initialised, for their init.
    std::vector<size_t> fresh;
    // Kinds are compared by address. All entries of a new kind are returned, not just its first,
    // and length() keeps the terminators out of both loops.
    for (size_t e = 0; e < length(); ++e) {
        bool known = false;
        for (size_t o = 0; o < old.length() && !known; ++o)
            known = old.entries[o].kind == entries[e].kind;
        if (!known)
            fresh.push_back(e);
    }
    return fresh;
}
