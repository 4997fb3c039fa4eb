/*
 * Draws liquid as a thresholded sum of soft blobs, using raw OpenGL inside an SDL renderer's
 * frame. Blobs become textured quads that SDL adds up in a reduced-size field texture, one colour
 * channel per look; a fragment shader then turns field strength into body, rim, core, highlight
 * and glow. The field may be filled ahead by prepare, and draw reuses it when the quads match,
 * otherwise filling it itself. Since SDL queues its commands and caches GL state, the queue is
 * flushed before raw GL work and the changed state is put back afterwards.
 */
#include "platform/render/GlLiquid.h"

#include <SDL_opengl.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace eng {

namespace {

// The bump's radius is half of this, 32 texels, and the quads stretch it to each look's radius.
constexpr int kBlobTextureSize = 64;
// Screen pixels a side of the tiles the cut is drawn over.
constexpr int kCutTile = 16;

// The shading of LiquidField.cpp (shadeLiquid, liquidOver), line for line. Screen pixels come
// from gl_FragCoord (origin bottom left, as the engine's screen); the field target is an SDL
// render target, whose first row (v = 0) is the top of the picture.
const char* kVertexShader = R"(#version 120
void main() { gl_Position = vec4(gl_Vertex.xy, 0.0, 1.0); }
)";

// Each look takes seven vec4 entries, so the looks start at bases 0 and 7, and draw must fill the
// array in that layout. Coverage ramps over kEdge centred on the surface: with the surface at 0.5,
// a field of 0.46 gives 0, 0.5 gives one half and 0.54 gives 1. The highlight comes from a second
// fetch, band pixels higher up: where that point is already outside the surface, the fragment lies
// near the top edge and is lit. The second look is composited over the first.
const char* kFragmentShader = R"(#version 120
uniform sampler2D field;
uniform vec2 fieldSize;   // samples each way
uniform vec2 texScale;    // part of the texture in use
uniform float scale;      // screen pixels per sample
uniform float fieldMax;
uniform vec4 looks[14];   // per look: (surface, rimDepth, coreDepth, glowFrom), (band, used, 0, 0),
                          // body, rim, highlight, core, glow
const float kEdge = 0.08;

// Both looks' field at p: one fetch, red and green.
vec2 fieldAt(vec2 p) {
    vec2 t = p / scale;
    vec2 uv = vec2(t.x / fieldSize.x, 1.0 - t.y / fieldSize.y) * texScale;
    return texture2D(field, uv).rg * fieldMax;
}

// The field below which a look draws nothing: under its surface's soft edge and its glow.
float emptyBelow(int base) {
    vec4 p = looks[base];
    float edge = p.x - 0.5 * kEdge;
    return (p.w > 0.0 && p.w < p.x) ? min(edge, p.w) : edge;
}

vec4 over(vec4 top, vec4 under) {
    float a = top.a + under.a * (1.0 - top.a);
    if (a <= 0.0) return vec4(0.0);
    float k = under.a * (1.0 - top.a);
    return vec4((top.rgb * top.a + under.rgb * k) / a, a);
}

vec4 shade(int base, float f, float above) {
    vec4 p = looks[base];
    vec4 body = looks[base + 2], rim = looks[base + 3], hl = looks[base + 4];
    vec4 core = looks[base + 5], glow = looks[base + 6];
    float cover = clamp((f - p.x) / kEdge + 0.5, 0.0, 1.0);
    vec4 c = body;
    if (cover > 0.0) {
        float rimSpan = max(1e-3, p.y - p.x);
        c = mix(rim, body, clamp((f - p.x) / rimSpan, 0.0, 1.0));
        if (p.z > 0.0) c = mix(c, core, clamp((f - p.z) / (0.5 * p.z), 0.0, 1.0));
        float lit = 1.0 - clamp((above - p.x) / kEdge + 0.5, 0.0, 1.0);
        c = mix(c, vec4(hl.rgb, 1.0), lit * hl.a);
        c.a = body.a * cover;
    } else {
        c.a = 0.0;
    }
    if (p.w > 0.0 && p.w < p.x) {
        float g = clamp((f - p.w) / (p.x - p.w), 0.0, 1.0);
        c = over(c, vec4(glow.rgb, glow.a * g * g));
    }
    return c;
}

void main() {
    vec2 p = gl_FragCoord.xy;
    // Most of the box is clear of every look: those fragments end after one fetch (on a
    // software rasteriser the rest of the shader is most of the liquid's cost).
    vec2 f = fieldAt(p);
    bool draw0 = looks[1].y > 0.0 && f.x > emptyBelow(0);
    bool draw1 = looks[8].y > 0.0 && f.y > emptyBelow(7);
    if (!draw0 && !draw1) discard;
    vec4 outc = vec4(0.0);
    if (draw0) outc = over(shade(0, f.x, fieldAt(p + vec2(0.0, looks[1].x)).x), outc);
    if (draw1) outc = over(shade(7, f.y, fieldAt(p + vec2(0.0, looks[8].x)).y), outc);
    if (outc.a <= 0.0) discard;
    gl_FragColor = outc;
}
)";

}  // namespace

// The GL entry points the pass needs, looked up through SDL (the game links no GL library).
struct GlLiquid::Gl {
    using GetIntegerv = void(APIENTRY*)(GLenum, GLint*);
    using IsEnabled = GLboolean(APIENTRY*)(GLenum);
    using Toggle = void(APIENTRY*)(GLenum);
    using Viewport = void(APIENTRY*)(GLint, GLint, GLsizei, GLsizei);
    using Begin = void(APIENTRY*)(GLenum);
    using End = void(APIENTRY*)();
    using Vertex2f = void(APIENTRY*)(GLfloat, GLfloat);
    // These stay null until loadAll succeeds, and make discards the object if it doesn't, so the
    // other methods call them without checking.
    GetIntegerv getIntegerv = nullptr;
    IsEnabled isEnabled = nullptr;
    Toggle enable = nullptr, disable = nullptr;
    Viewport viewport = nullptr;
    Begin begin = nullptr;
    End end = nullptr;
    Vertex2f vertex2f = nullptr;
    PFNGLBLENDFUNCSEPARATEPROC blendFuncSeparate = nullptr;
    PFNGLBLENDEQUATIONSEPARATEPROC blendEquationSeparate = nullptr;
    PFNGLCREATESHADERPROC createShader = nullptr;
    PFNGLSHADERSOURCEPROC shaderSource = nullptr;
    PFNGLCOMPILESHADERPROC compileShader = nullptr;
    PFNGLGETSHADERIVPROC getShaderiv = nullptr;
    PFNGLGETSHADERINFOLOGPROC getShaderInfoLog = nullptr;
    PFNGLDELETESHADERPROC deleteShader = nullptr;
    PFNGLCREATEPROGRAMPROC createProgram = nullptr;
    PFNGLATTACHSHADERPROC attachShader = nullptr;
    PFNGLLINKPROGRAMPROC linkProgram = nullptr;
    PFNGLGETPROGRAMIVPROC getProgramiv = nullptr;
    PFNGLDELETEPROGRAMPROC deleteProgram = nullptr;
    PFNGLUSEPROGRAMPROC useProgram = nullptr;
    PFNGLGETUNIFORMLOCATIONPROC getUniformLocation = nullptr;
    PFNGLUNIFORM1IPROC uniform1i = nullptr;
    PFNGLUNIFORM1FPROC uniform1f = nullptr;
    PFNGLUNIFORM2FPROC uniform2f = nullptr;
    PFNGLUNIFORM4FVPROC uniform4fv = nullptr;

    // Zero means no program exists, which is how the GlLiquid destructor knows there is nothing to
    // delete.
    GLuint program = 0;
    // GL silently ignores a uniform set at location -1, so a name that doesn't match the shader
    // shows up as a wrong picture and not as an error.
    GLint uField = -1, uFieldSize = -1, uTexScale = -1, uScale = -1, uFieldMax = -1, uLooks = -1;

    template <class F>
    bool load(F& f, const char* name) {
        f = reinterpret_cast<F>(SDL_GL_GetProcAddress(name));
        return f != nullptr;
    }
    // The chain stops at the first name that can't be found and leaves the later pointers null. No
    // GL object has been created at that point, so dropping the Gl needs no cleanup.
    bool loadAll() {
        return load(getIntegerv, "glGetIntegerv") && load(isEnabled, "glIsEnabled") &&
               load(enable, "glEnable") && load(disable, "glDisable") &&
               load(viewport, "glViewport") && load(begin, "glBegin") && load(end, "glEnd") &&
               load(vertex2f, "glVertex2f") && load(blendFuncSeparate, "glBlendFuncSeparate") &&
               load(blendEquationSeparate, "glBlendEquationSeparate") &&
               load(createShader, "glCreateShader") && load(shaderSource, "glShaderSource") &&
               load(compileShader, "glCompileShader") && load(getShaderiv, "glGetShaderiv") &&
               load(getShaderInfoLog, "glGetShaderInfoLog") &&
               load(deleteShader, "glDeleteShader") && load(createProgram, "glCreateProgram") &&
               load(attachShader, "glAttachShader") && load(linkProgram, "glLinkProgram") &&
               load(getProgramiv, "glGetProgramiv") && load(deleteProgram, "glDeleteProgram") &&
               load(useProgram, "glUseProgram") &&
               load(getUniformLocation, "glGetUniformLocation") && load(uniform1i, "glUniform1i") &&
               load(uniform1f, "glUniform1f") && load(uniform2f, "glUniform2f") &&
               load(uniform4fv, "glUniform4fv");
    }

    // Returns a shader the caller must delete, or 0 with the reason in why. The failed shader is
    // deleted here, after its log has been read; the log is cut to 511 characters plus the
    // terminator.
    GLuint compile(GLenum type, const char* source, std::string& why) {
        GLuint s = createShader(type);
        shaderSource(s, 1, &source, nullptr);
        compileShader(s);
        GLint ok = 0;
        getShaderiv(s, GL_COMPILE_STATUS, &ok);
        if (!ok) {
            char log[512] = {};
            getShaderInfoLog(s, sizeof log, nullptr, log);
            why = std::string("liquid shader does not compile: ") + log;
            deleteShader(s);
            return 0;
        }
        return s;
    }

    // Each failure path deletes what was made so far and leaves program at 0, so a failed build
    // owns nothing.
    bool build(std::string& why) {
        GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader, why);
        if (!vs) return false;
        GLuint fs = compile(GL_FRAGMENT_SHADER, kFragmentShader, why);
        if (!fs) {
            deleteShader(vs);
            return false;
        }
        program = createProgram();
        attachShader(program, vs);
        attachShader(program, fs);
        linkProgram(program);
        // A shader deleted while attached is only marked for deletion and lives on until the
        // program goes, so from here the program is the one thing to release.
        deleteShader(vs);
        deleteShader(fs);
        GLint ok = 0;
        getProgramiv(program, GL_LINK_STATUS, &ok);
        if (!ok) {
            why = "liquid shader does not link";
            deleteProgram(program);
            program = 0;
            return false;
        }
        // Locations are assigned by linking, so they can be asked for only after it has succeeded.
        uField = getUniformLocation(program, "field");
        uFieldSize = getUniformLocation(program, "fieldSize");
        uTexScale = getUniformLocation(program, "texScale");
        uScale = getUniformLocation(program, "scale");
        uFieldMax = getUniformLocation(program, "fieldMax");
        uLooks = getUniformLocation(program, "looks");
        return true;
    }
};

// Returns null with the reason in why when the pass can't run on this renderer. The driver name is
// checked first because everything later assumes that SDL draws through an OpenGL context this
// code can share.
std::unique_ptr<GlLiquid> GlLiquid::make(SDL_Renderer* renderer, std::string& why) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name ||
        std::string(info.name) != "opengl") {
        why = "the renderer is not OpenGL";
        return nullptr;
    }
    if (!(info.flags & SDL_RENDERER_TARGETTEXTURE)) {
        why = "the renderer has no render targets";
        return nullptr;
    }
    auto gl = std::make_unique<Gl>();
    if (!gl->loadAll()) {
        why = "OpenGL 2 functions are missing";
        return nullptr;
    }
    // SDL may still hold queued drawing; it is sent before raw GL calls are mixed in.
    SDL_RenderFlush(renderer);
    if (!gl->build(why)) return nullptr;
    auto out = std::unique_ptr<GlLiquid>(new GlLiquid(renderer, std::move(gl)));
    // The constructor can't return an error, so a null blob_ is its failure signal. Returning here
    // destroys out, which also deletes the program already built.
    if (!out->blob_) {
        why = std::string("the blob picture: ") + SDL_GetError();
        return nullptr;
    }
    return out;
}

GlLiquid::GlLiquid(SDL_Renderer* renderer, std::unique_ptr<Gl> gl)
    : r_(renderer), gl_(std::move(gl)) {
    // One blob's bump, (1 - d^2/R^2)^2, in every channel; stored over the field's range.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kBlobTextureSize, kBlobTextureSize, 32,
                                                    SDL_PIXELFORMAT_ARGB8888);
    if (!s) return;
    // Texel centres are mapped to -1..1 across the picture: x = 0 gives (0.5 - 32) / 32, about
    // -0.98, and x = 63 gives about +0.98.
    const float r = kBlobTextureSize * 0.5f;
    auto* px = static_cast<Uint32*>(s->pixels);
    for (int y = 0; y < kBlobTextureSize; ++y)
        for (int x = 0; x < kBlobTextureSize; ++x) {
            const float dx = (float(x) + 0.5f - r) / r, dy = (float(y) + 0.5f - r) / r;
            // Corners lie farther out than the radius and would go negative, then turn positive
            // again when squared; the clamp makes them 0, so the quad's square outline never
            // shows.
            const float q = std::max(0.0f, 1.0f - (dx * dx + dy * dy));
            // Dividing by kLiquidFieldMax leaves room for overlapping bumps to add up in eight
            // bits; the shader multiplies by the same constant to get the sum back. Halfway out, q
            // is 0.75 and the bump 0.5625 before that scaling.
            const auto v = Uint32(std::lround(q * q / kLiquidFieldMax * 255.0f));
            // The pitch is in bytes, hence the division by 4 for 32-bit pixels. Equal channels let
            // the vertex colour alone choose where a bump lands.
            px[y * (s->pitch / 4) + x] = (v << 24) | (v << 16) | (v << 8) | v;
        }
    blob_ = SDL_CreateTextureFromSurface(r_, s);
    SDL_FreeSurface(s);
    if (!blob_) return;
    // Source and destination both count in full, alpha included, so overlapping bumps sum.
    // Ordinary alpha blending would weaken the bumps already there, and neighbouring blobs would
    // not merge.
    const SDL_BlendMode add = SDL_ComposeCustomBlendMode(
        SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ONE,
        SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD);
    SDL_SetTextureScaleMode(blob_, SDL_ScaleModeLinear);
    // A renderer may refuse a custom blend mode. The texture is then dropped so that make reports
    // failure, since the field can't be built without adding.
    if (SDL_SetTextureBlendMode(blob_, add) != 0) {
        SDL_DestroyTexture(blob_);
        blob_ = nullptr;
    }
}

// Must run while the renderer and its GL context still exist, as both the textures and the program
// belong to them.
GlLiquid::~GlLiquid() {
    if (blob_) SDL_DestroyTexture(blob_);
    if (field_) SDL_DestroyTexture(field_);
    if (gl_ && gl_->program) gl_->deleteProgram(gl_->program);
}

bool GlLiquid::ensureTargets(glm::ivec2 size) {
    if (field_ && size == fieldSize_) return true;
    if (field_) SDL_DestroyTexture(field_);
    // A new texture doesn't hold the old field, so the record of prepared quads must go with the
    // old one, or draw could take the new texture for filled.
    prepared_.clear();
    field_ =
        SDL_CreateTexture(r_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, size.x, size.y);
    // After a failure the size is reset and field_ is null, so the next call tries again.
    fieldSize_ = field_ ? size : glm::ivec2(0);
    if (!field_) return false;
    SDL_SetTextureScaleMode(field_, SDL_ScaleModeLinear);
    return true;
}

// Rebuilds vertices_ and indices_ from the blobs, four corners and six indices each, and returns
// the bounds of the centres in screen pixels with a flag per look in use. Blobs with an unknown
// look, a non-finite centre or no radius are skipped. Equal input gives equal vertices, which draw
// relies on to recognise a prepared field.
GlLiquid::Gathered GlLiquid::gather(std::span<const LiquidBlob> blobs,
                                    std::span<const LiquidLook, kLiquidLooks> looks,
                                    glm::ivec2 size) {
    const int s = kLiquidFieldScale;
    // Each blob's bump goes into its look's channel.
    static const SDL_Color kChannel[kLiquidLooks] = {{255, 0, 0, 255}, {0, 255, 0, 255}};
    vertices_.clear();
    indices_.clear();
    Gathered g;
    glm::vec2& lo = g.lo;
    glm::vec2& hi = g.hi;
    bool* used = g.used;
    for (const LiquidBlob& b : blobs) {
        if (b.look < 0 || b.look >= kLiquidLooks || !std::isfinite(b.center.x) ||
            !std::isfinite(b.center.y))
            continue;
        const float r = looks[std::size_t(b.look)].radius / float(s);
        // Written as a negated test so that a NaN radius is skipped as well.
        if (!(r > 0.0f)) continue;
        used[b.look] = true;
        lo = glm::min(lo, b.center);
        hi = glm::max(hi, b.center);
        // Screen y runs up and texture rows run down, so y is flipped within the field. The flip
        // uses the rounded-up size.y, as the shader's does, so both agree even when the target
        // isn't a multiple of s. With s = 4 and size.y = 270, a centre at y = 100 lands on row
        // 245.
        const float x = b.center.x / float(s), y = float(size.y) - b.center.y / float(s);
        const int base = int(vertices_.size());
        const SDL_Color c = kChannel[b.look];
        vertices_.push_back({{x - r, y - r}, c, {0, 0}});
        vertices_.push_back({{x + r, y - r}, c, {1, 0}});
        vertices_.push_back({{x + r, y + r}, c, {1, 1}});
        vertices_.push_back({{x - r, y + r}, c, {0, 1}});
        for (int k : {0, 1, 2, 0, 2, 3})
            indices_.push_back(base + k);
    }
    return g;
}

// Draws the gathered quads into field_ and puts the previous render target back. Needs
// ensureTargets and gather to have run first.
bool GlLiquid::fillField() {
    SDL_Texture* frame = SDL_GetRenderTarget(r_);
    if (SDL_SetRenderTarget(r_, field_) != 0) return false;
    // The quads add to what is there, so the field has to start from zero in every channel.
    SDL_SetRenderDrawColor(r_, 0, 0, 0, 0);
    SDL_RenderClear(r_);
    SDL_RenderGeometry(r_, blob_, vertices_.data(), int(vertices_.size()), indices_.data(),
                       int(indices_.size()));
    SDL_SetRenderTarget(r_, frame);
    // Without this the quads could still sit in SDL's queue when draw samples the texture through
    // raw GL.
    SDL_RenderFlush(r_);
    return true;
}

// Optional head start for draw, which then needs no change of render target in mid-frame if it
// gets the same blobs, looks and target. Failures are not reported: prepared_ stays empty and draw
// fills the field itself.
void GlLiquid::prepare(std::span<const LiquidBlob> blobs,
                       std::span<const LiquidLook, kLiquidLooks> looks, glm::ivec2 target) {
    prepared_.clear();
    const int s = kLiquidFieldScale;
    // Rounds up so that a partly covered sample is still included: with s = 4, 1081 pixels need
    // 271 samples.
    const glm::ivec2 size = (target + s - 1) / s;
    if (size.x <= 0 || size.y <= 0 || !ensureTargets(size)) return;
    gather(blobs, looks, size);
    if (indices_.empty() || !fillField()) return;
    // A copy is kept because the gather in draw overwrites vertices_. It is set last, so a
    // non-empty prepared_ means the field was filled.
    prepared_ = vertices_;
}

// Returns false when the liquid could not be drawn, and true when it was or when there was nothing
// to draw.
bool GlLiquid::draw(std::span<const LiquidBlob> blobs,
                    std::span<const LiquidLook, kLiquidLooks> looks, glm::ivec2 target) {
    const int s = kLiquidFieldScale;
    const glm::ivec2 size = (target + s - 1) / s;
    if (size.x <= 0 || size.y <= 0 || !ensureTargets(size)) {
        prepared_.clear();
        return false;
    }
    // The largest radius of any look serves for all blobs; a smaller blob merely gets a wider
    // margin than it needs.
    float reach = 0.0f;
    for (const LiquidLook& l : looks)
        reach = std::max(reach, l.radius);
    const Gathered g = gather(blobs, looks, size);
    const glm::vec2 lo = g.lo, hi = g.hi;
    const bool* used = g.used;
    // The field made before the frame holds these very quads (SDL_Vertex has no padding).
    const bool ready =
        prepared_.size() == vertices_.size() && !prepared_.empty() &&
        std::memcmp(prepared_.data(), vertices_.data(), vertices_.size() * sizeof(SDL_Vertex)) == 0;
    // A prepared field serves one draw at most; the next frame must prepare again or have the
    // field filled here.
    prepared_.clear();
    if (indices_.empty()) return true;
    if (!ready && !fillField()) return false;
    SDL_RenderFlush(r_);  // what SDL has queued of the frame goes under the liquid

    // The cut and the shading, over the box the bumps can reach.
    Gl& gl = *gl_;
    // The extra sample on each side allows for linear filtering, which spreads a bump slightly
    // past its radius. This box only decides whether to stop early, before any GL state is
    // touched; the area drawn comes from the tiles below.
    const glm::vec2 p0 = glm::clamp(lo - reach - float(s), glm::vec2(0.0f), glm::vec2(target));
    const glm::vec2 p1 = glm::clamp(hi + reach + float(s), glm::vec2(0.0f), glm::vec2(target));
    if (p1.x <= p0.x || p1.y <= p0.y) return true;
    GLint program = 0, viewport[4] = {}, srcRgb = 0, dstRgb = 0, srcA = 0, dstA = 0, eqRgb = 0,
          eqA = 0;
    gl.getIntegerv(GL_CURRENT_PROGRAM, &program);
    gl.getIntegerv(GL_VIEWPORT, viewport);
    gl.getIntegerv(GL_BLEND_SRC_RGB, &srcRgb);
    gl.getIntegerv(GL_BLEND_DST_RGB, &dstRgb);
    gl.getIntegerv(GL_BLEND_SRC_ALPHA, &srcA);
    gl.getIntegerv(GL_BLEND_DST_ALPHA, &dstA);
    gl.getIntegerv(GL_BLEND_EQUATION_RGB, &eqRgb);
    gl.getIntegerv(GL_BLEND_EQUATION_ALPHA, &eqA);
    const GLboolean blend = gl.isEnabled(GL_BLEND);
    float texW = 1.0f, texH = 1.0f;
    // texW and texH receive the part of the texture in use, which the shader applies as texScale.
    // The viewport, blending and program are still unchanged, so this failure needs no restoring.
    if (SDL_GL_BindTexture(field_, &texW, &texH) != 0) return false;
    gl.useProgram(gl.program);
    gl.uniform1i(gl.uField, 0);
    gl.uniform2f(gl.uFieldSize, float(size.x), float(size.y));
    gl.uniform2f(gl.uTexScale, texW, texH);
    gl.uniform1f(gl.uScale, float(s));
    gl.uniform1f(gl.uFieldMax, kLiquidFieldMax);
    GLfloat params[kLiquidLooks * 7 * 4] = {};
    for (int k = 0; k < kLiquidLooks; ++k) {
        const LiquidLook& l = looks[std::size_t(k)];
        // 28 floats are seven vec4 entries, so the second look starts at looks[7], the base the
        // shader uses. Colours begin at float 8, looks[base + 2]; the core, c = 3, lands at float
        // 20, looks[base + 5]. Floats 6 and 7 stay zero.
        GLfloat* p = params + k * 28;
        const Color colours[5] = {l.body, l.rim, l.highlight, l.core, l.glow};
        p[0] = l.surface;
        p[1] = l.rimDepth;
        p[2] = l.coreDepth;
        p[3] = l.glowFrom;
        p[4] = l.highlightBand;
        p[5] = used[k] ? 1.0f : 0.0f;
        for (int c = 0; c < 5; ++c) {
            p[8 + c * 4] = colours[c].r;
            p[9 + c * 4] = colours[c].g;
            p[10 + c * 4] = colours[c].b;
            p[11 + c * 4] = colours[c].a;
        }
    }
    gl.uniform4fv(gl.uLooks, kLiquidLooks * 7, params);
    // With the viewport at the origin and as large as the target, gl_FragCoord equals the engine's
    // screen pixels, which the shader's field lookup depends on.
    gl.viewport(0, 0, target.x, target.y);
    gl.enable(GL_BLEND);
    // The shader's colour is not premultiplied, so it is weighted by alpha, while alpha itself is
    // added in full: 0.5 over 0.5 gives 0.75.
    gl.blendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl.blendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
    // Only the tiles some bump reaches: the box of a basin and the stream falling into it is
    // mostly empty, and on a software rasteriser every fragment of it costs.
    const glm::ivec2 tiles = (target + kCutTile - 1) / kCutTile;
    // One flag per tile, row by row, cleared for each draw. The tile count is rounded up, so 1080
    // pixels take 68 rows, the last one half outside the target.
    tiles_.assign(std::size_t(tiles.x) * std::size_t(tiles.y), 0);
    const float margin = reach + float(s);
    for (const LiquidBlob& b : blobs) {
        // Non-finite centres must be skipped here too, because converting them to an integer tile
        // index is undefined.
        if (b.look < 0 || b.look >= kLiquidLooks || !std::isfinite(b.center.x) ||
            !std::isfinite(b.center.y))
            continue;
        // A centre at x = 100 with a margin of 20 marks tiles 5 to 7, from 80 / 16 and 120 / 16
        // rounded down. Clamping keeps the indices inside tiles_; a blob wholly off screen still
        // marks an edge tile, where the shader discards the empty fragments.
        const glm::ivec2 t0 =
            glm::clamp(glm::ivec2(glm::floor((b.center - margin) / float(kCutTile))), glm::ivec2(0),
                       tiles - 1);
        const glm::ivec2 t1 =
            glm::clamp(glm::ivec2(glm::floor((b.center + margin) / float(kCutTile))), glm::ivec2(0),
                       tiles - 1);
        for (int y = t0.y; y <= t1.y; ++y)
            for (int x = t0.x; x <= t1.x; ++x)
                tiles_[std::size_t(y) * std::size_t(tiles.x) + std::size_t(x)] = 1;
    }
    // Maps pixels to GL's -1..1 range, cutting the last tile at the target's edge: for a height of
    // 1080, 540 gives 0 and a tile edge at 1088 gives 1.
    auto ndc = [&](glm::vec2 p) {
        return glm::min(p, glm::vec2(target)) / glm::vec2(target) * 2.0f - 1.0f;
    };
    // State changes are illegal between glBegin and glEnd, so uniforms, blending and viewport are
    // all set before this. The quads don't overlap, so no pixel is blended twice.
    gl.begin(GL_QUADS);
    for (int y = 0; y < tiles.y; ++y)
        for (int x = 0; x < tiles.x;) {
            if (!tiles_[std::size_t(y) * std::size_t(tiles.x) + std::size_t(x)]) {
                ++x;
                continue;
            }
            int end = x + 1;  // one quad for a run of tiles in the row
            while (end < tiles.x &&
                   tiles_[std::size_t(y) * std::size_t(tiles.x) + std::size_t(end)])
                ++end;
            const glm::vec2 a = ndc(glm::vec2(x, y) * float(kCutTile));
            const glm::vec2 b = ndc(glm::vec2(end, y + 1) * float(kCutTile));
            gl.vertex2f(a.x, a.y);
            gl.vertex2f(b.x, a.y);
            gl.vertex2f(b.x, b.y);
            gl.vertex2f(a.x, b.y);
            // The loop header has no step: x jumps past the whole run just drawn.
            x = end;
        }
    gl.end();
    // Everything back as SDL left it: its own state cache still holds.
    gl.useProgram(GLuint(program));
    SDL_GL_UnbindTexture(field_);
    gl.blendFuncSeparate(GLenum(srcRgb), GLenum(dstRgb), GLenum(srcA), GLenum(dstA));
    gl.blendEquationSeparate(GLenum(eqRgb), GLenum(eqA));
    // Blending was switched on above, so it needs undoing only if it was off before.
    if (!blend) gl.disable(GL_BLEND);
    gl.viewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    return true;
}

}  // namespace eng
