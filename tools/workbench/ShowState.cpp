// Keeping and restoring the show's state: the params records found by walking the script the show
// walks (the built-in one or a loaded source's, ShowActiveScript; each kind with a record of its own
// type), the scenes' records through their accessors, and the GL state read back with glGet and set
// again. The glow texture's name is the blob scene's state like the rest: a state from before it was
// made lets the next bind make it anew, with the same side effects on the GL state as the first time
// (the one made before stays, for the states kept after it).
#include "tools/workbench/ShowState.h"

#include "runtime/ShowDispatch.h"
#include "scenes/SceneDots.h"

#include "platform/gl/GlHeaders.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Every params record of the script once, in script order, with its kind.
template <typename Visit> void forEachRecord(Visit&& visit) {
    const ScriptEntry* const script = ShowActiveScript();
    for (const ScriptEntry* entry = script; entry->kind != nullptr; ++entry) {
        if (entry->params == nullptr) {
            continue;
        }
        bool seen = false;
        // Entries may share a record, so the earlier entries are searched for the same pointer.
        // Keeping and restoring both walk through here and match records by order alone, so the
        // order of visits must stay the same for both.
        for (const ScriptEntry* before = script; before != entry && !seen; ++before) {
            seen = before->params == entry->params;
        }
        if (!seen) {
            visit(*entry);
        }
    }
}

// The number printed counts from 1. It comes from subtracting pointers, so the entry must be the
// one inside the active script's array, not a copy of it. Stopping here makes a new kind of record
// show up at once instead of being left out of the kept states.
[[noreturn]] void unknownRecord(const ScriptEntry& entry) {
    std::fprintf(stderr, "qelv: the show state does not know the record of script entry %d\n",
                 static_cast<int>(&entry - ShowActiveScript()) + 1);
    std::abort();
}

bool enabled(GLenum what) {
    return glIsEnabled(what) == GL_TRUE;
}

void enable(GLenum what, uint8_t on) {
    if (on != 0) {
        glEnable(what);
    } else {
        glDisable(what);
    }
}

int32_t integer(GLenum what) {
    GLint value = 0;
    glGetIntegerv(what, &value);
    return value;
}

// Only reads, so the GL state is the same afterwards. Whatever is added here needs its counterpart
// in restoreGl, and the other way round. A GL context must be current.
void keepGl(ShowGlState& gl) {
    gl.matrixMode = integer(GL_MATRIX_MODE);
    glGetFloatv(GL_PROJECTION_MATRIX, gl.projection);
    glGetFloatv(GL_MODELVIEW_MATRIX, gl.modelview);
    glGetFloatv(GL_TEXTURE_MATRIX, gl.texture);
    gl.depthTest        = enabled(GL_DEPTH_TEST);
    gl.blend            = enabled(GL_BLEND);
    gl.cullFace         = enabled(GL_CULL_FACE);
    gl.texture2d        = enabled(GL_TEXTURE_2D);
    gl.alphaTest        = enabled(GL_ALPHA_TEST);
    gl.vertexArray      = enabled(GL_VERTEX_ARRAY);
    gl.blendSource      = integer(GL_BLEND_SRC);
    gl.blendDestination = integer(GL_BLEND_DST);
    // GL answers with two values, the front mode first and then the back mode, so the field needs
    // room for both.
    glGetIntegerv(GL_POLYGON_MODE, gl.polygonModes);
    gl.cullFaceMode    = integer(GL_CULL_FACE_MODE);
    gl.frontFace       = integer(GL_FRONT_FACE);
    gl.depthFunction   = integer(GL_DEPTH_FUNC);
    gl.shadeModel      = integer(GL_SHADE_MODEL);
    gl.unpackAlignment = integer(GL_UNPACK_ALIGNMENT);
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &gl.textureEnvMode);
    GLboolean mask = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
    gl.depthMask = mask == GL_TRUE;
    glGetFloatv(GL_LINE_WIDTH, &gl.lineWidth);
    glGetFloatv(GL_POINT_SIZE, &gl.pointSize);
    glGetFloatv(GL_CURRENT_COLOR, gl.colour);
    glGetFloatv(GL_CURRENT_TEXTURE_COORDS, gl.textureCoords);
    glGetFloatv(GL_CURRENT_NORMAL, gl.normal);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, gl.clearColour);
    glGetDoublev(GL_DEPTH_CLEAR_VALUE, &gl.clearDepth);
    gl.texture2dBound = static_cast<uint32_t>(integer(GL_TEXTURE_BINDING_2D));
    gl.vertexSize     = integer(GL_VERTEX_ARRAY_SIZE);
    gl.vertexType     = integer(GL_VERTEX_ARRAY_TYPE);
    gl.vertexStride   = integer(GL_VERTEX_ARRAY_STRIDE);
    // Only the address of the vertices is kept, not the vertices, so the array must still be there
    // when something is drawn with it after a restore.
    GLvoid* pointer   = nullptr;
    glGetPointerv(GL_VERTEX_ARRAY_POINTER, &pointer);
    gl.vertexPointer = pointer;
}

void restoreGl(const ShowGlState& gl) {
    // glLoadMatrixf loads into whichever matrix the mode selects, so the mode is switched before
    // each load and the kept mode is set only after the last one.
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(gl.projection);
    glMatrixMode(GL_TEXTURE);
    glLoadMatrixf(gl.texture);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(gl.modelview);
    glMatrixMode(static_cast<GLenum>(gl.matrixMode));
    enable(GL_DEPTH_TEST, gl.depthTest);
    enable(GL_BLEND, gl.blend);
    enable(GL_CULL_FACE, gl.cullFace);
    enable(GL_TEXTURE_2D, gl.texture2d);
    enable(GL_ALPHA_TEST, gl.alphaTest);
    if (gl.vertexArray != 0) {
        glEnableClientState(GL_VERTEX_ARRAY);
    } else {
        glDisableClientState(GL_VERTEX_ARRAY);
    }
    glVertexPointer(gl.vertexSize, static_cast<GLenum>(gl.vertexType), gl.vertexStride, gl.vertexPointer);
    glBlendFunc(static_cast<GLenum>(gl.blendSource), static_cast<GLenum>(gl.blendDestination));
    // The two faces are set one at a time because their kept modes may differ.
    glPolygonMode(GL_FRONT, static_cast<GLenum>(gl.polygonModes[0]));
    glPolygonMode(GL_BACK, static_cast<GLenum>(gl.polygonModes[1]));
    glCullFace(static_cast<GLenum>(gl.cullFaceMode));
    glFrontFace(static_cast<GLenum>(gl.frontFace));
    glDepthFunc(static_cast<GLenum>(gl.depthFunction));
    glDepthMask(gl.depthMask != 0 ? GL_TRUE : GL_FALSE);
    glShadeModel(static_cast<GLenum>(gl.shadeModel));
    glPixelStorei(GL_UNPACK_ALIGNMENT, gl.unpackAlignment);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, gl.textureEnvMode);
    glLineWidth(gl.lineWidth);
    glPointSize(gl.pointSize);
    glColor4fv(gl.colour);
    glTexCoord4fv(gl.textureCoords);
    glNormal3fv(gl.normal);
    glClearColor(gl.clearColour[0], gl.clearColour[1], gl.clearColour[2], gl.clearColour[3]);
    glClearDepth(gl.clearDepth);
    glBindTexture(GL_TEXTURE_2D, gl.texture2dBound);
}

// The bytes a record points at that its scene changes: a word window's cells, a ring set's flags.
template <typename Record> void pointedBytes(const Record&, uint8_t*&, int32_t&) {}
// An overload for a record type is preferred to the template above, which leaves the null pointer
// and zero count its callers start with. Each glyph cell counts as one byte here, and a record
// without a window gives no bytes.
void pointedBytes(const WordParams& p, uint8_t*& bytes, int32_t& count) {
    bytes = reinterpret_cast<uint8_t*>(p.window);
    count = p.window != nullptr ? p.glyphCount : 0;
}
void pointedBytes(const RingParams& p, uint8_t*& bytes, int32_t& count) {
    bytes = p.fired;
    count = p.fired != nullptr ? p.eventCount : 0;
}

// Copying the record copies its pointer but not what it points at, so those bytes are appended to
// one run shared by all kinds. A ring set with 5 events followed by a window of 12 glyphs fills
// bytes 0 to 4 and 5 to 16. No lengths are stored: restoring finds them again from the records.
template <typename Record>
void keepRecord(std::vector<Record>& kept, std::vector<uint8_t>& pointed, void* params) {
    const Record& record = *static_cast<const Record*>(params);
    kept.push_back(record);
    uint8_t* bytes = nullptr;
    int32_t count  = 0;
    pointedBytes(record, bytes, count);
    pointed.insert(pointed.end(), bytes, bytes + count);
}

// The record is put back first, so that the pointer and the count are those of the time of
// keeping, and the count is the number of bytes kept. The bytes go into the buffer the record
// pointed at then, which must still be alive. Both index and pointed are references and move on
// for the next record.
template <typename Record>
void restoreRecord(const std::vector<Record>& kept, size_t& index, const uint8_t*& pointed, void* params) {
    Record& record = *static_cast<Record*>(params);
    record         = kept[index++];
    uint8_t* bytes = nullptr;
    int32_t count  = 0;
    pointedBytes(record, bytes, count);
    // memcpy must not be given a null pointer even for zero bytes, and a record that points at
    // nothing has one.
    if (count > 0) {
        std::memcpy(bytes, pointed, static_cast<size_t>(count));
    }
    pointed += count;
}

} // namespace

// The lists are emptied first, so a copy can be used again for another frame. With gl false,
// copy.gl is not written, and such a copy should be restored with gl false too. With gl true, a
// context must be current.
void KeepShowState(ShowStateCopy& copy, int64_t frame, bool gl) {
    copy.crawlerRecords.clear();
    copy.ringRecords.clear();
    copy.meshRecords.clear();
    copy.wordRecords.clear();
    copy.fadeRecords.clear();
    copy.pointed.clear();
    // The params pointer carries no type, so the kind alone decides what it is cast to. A new kind
    // with a record needs a branch here and the same one in RestoreShowState, as well as its own
    // list, cleared above and counted in ShowStateBytes.
    forEachRecord([&](const ScriptEntry& entry) {
        if (entry.kind == &SceneCrawlers) {
            keepRecord(copy.crawlerRecords, copy.pointed, entry.params);
        } else if (entry.kind == &SceneRings) {
            keepRecord(copy.ringRecords, copy.pointed, entry.params);
        } else if (entry.kind == &SceneMesh) {
            keepRecord(copy.meshRecords, copy.pointed, entry.params);
        } else if (entry.kind == &SceneWords) {
            keepRecord(copy.wordRecords, copy.pointed, entry.params);
        } else if (entry.kind == &SceneFade) {
            keepRecord(copy.fadeRecords, copy.pointed, entry.params);
        } else {
            unknownRecord(entry);
        }
    });
    copy.crawlers           = crawlersState();
    const BlobScene& blobs  = blobsState();
    const ScalarGrid* field = blobs.field;
    if (field != nullptr) {
        // The grid's values are copied, not its pointer. Widening the first size makes the whole
        // product a size_t: a grid of 32 by 32 by 32 gives 32768 floats.
        copy.blobField.assign(field->values, field->values + static_cast<size_t>(field->sizeX) *
                                                                 field->sizeY * field->sizeZ);
    }
    copy.blobLastStepTime   = blobs.lastStepTime;
    copy.blobSpriteFrame    = blobs.spriteFrame;
    copy.blobTriangleCount  = blobs.triangleCount;
    copy.glowName           = blobs.glow.glName;
    const FieldScene& scene = fieldState();
    copy.fieldSpinAngle     = scene.spinAngle;
    copy.fieldSpinSpeed     = scene.spinSpeed;
    copy.fieldLastSeconds   = scene.lastSeconds;
    copy.fieldTriangleCount = scene.triangleCount;
    copy.dotsKick           = dotsState().kick;
    if (gl) {
        keepGl(copy.gl);
    }
    copy.frame = frame;
}

// The active script must be the one the copy was kept from, with the same records in the same
// order, since nothing in the copy names the record a state belongs to. The frame number is not
// put back anywhere: the caller takes it from copy.frame.
void RestoreShowState(const ShowStateCopy& copy, bool gl) {
    // Each kind counts through its own list, while the pointed bytes have a single cursor for all
    // of them, just as they were appended.
    size_t crawlers = 0, rings = 0, meshes = 0, words = 0, fades = 0;
    const uint8_t* pointed = copy.pointed.data();
    forEachRecord([&](const ScriptEntry& entry) {
        if (entry.kind == &SceneCrawlers) {
            restoreRecord(copy.crawlerRecords, crawlers, pointed, entry.params);
        } else if (entry.kind == &SceneRings) {
            restoreRecord(copy.ringRecords, rings, pointed, entry.params);
        } else if (entry.kind == &SceneMesh) {
            restoreRecord(copy.meshRecords, meshes, pointed, entry.params);
        } else if (entry.kind == &SceneWords) {
            restoreRecord(copy.wordRecords, words, pointed, entry.params);
        } else if (entry.kind == &SceneFade) {
            restoreRecord(copy.fadeRecords, fades, pointed, entry.params);
        } else {
            unknownRecord(entry);
        }
    });
    crawlersState()  = copy.crawlers;
    BlobScene& blobs = blobsState();
    // The values go into the grid that exists now, and the scene's pointer to it is left alone.
    // The length comes from the copy, so the grid must have the size it had when kept. A copy that
    // holds no field leaves the grid as it stands.
    if (blobs.field != nullptr && !copy.blobField.empty()) {
        std::memcpy(blobs.field->values, copy.blobField.data(), copy.blobField.size() * sizeof(float));
    }
    blobs.lastStepTime  = copy.blobLastStepTime;
    blobs.spriteFrame   = copy.blobSpriteFrame;
    blobs.triangleCount = copy.blobTriangleCount;
    blobs.glow.glName   = copy.glowName;
    FieldScene& scene   = fieldState();
    scene.spinAngle     = copy.fieldSpinAngle;
    scene.spinSpeed     = copy.fieldSpinSpeed;
    scene.lastSeconds   = copy.fieldLastSeconds;
    scene.triangleCount = copy.fieldTriangleCount;
    dotsState().kick    = copy.dotsKick;
    if (gl) {
        restoreGl(copy.gl);
    }
}

// Counts the elements in use, not the spare capacity of the vectors. The size of the copy itself
// covers the GL state and the plain fields, and a field of 32768 values adds 131072 bytes to it.
int64_t ShowStateBytes(const ShowStateCopy& copy) {
    return static_cast<int64_t>(
        sizeof copy + copy.crawlerRecords.size() * sizeof(CrawlerParams) +
        copy.ringRecords.size() * sizeof(RingParams) + copy.meshRecords.size() * sizeof(MeshParams) +
        copy.wordRecords.size() * sizeof(WordParams) + copy.fadeRecords.size() * sizeof(FadeParams) +
        copy.pointed.size() + copy.blobField.size() * sizeof(float));
}
