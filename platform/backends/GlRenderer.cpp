#include "platform/backends/GlRenderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <tuple>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/GameObject.h"
#include "platform/Render.h"
#include "platform/Scene.h"
#include "platform/Ui.h"
#include "platform/backends/GlText.h"

namespace pf {
namespace {

// ---------------------------------------------------------------- shaders
// One source per shader for both builds: GlApi.h puts the version and precision line of
// the build (GLSL 3.30 core or GLSL ES 3.00) before it, at compile time.

// Meshes are drawn instanced: every mesh of one primitive and one look in a frame is one
// draw, each instance bringing its model and normal matrices and its colour. The light is
// worked out per vertex, for both sides of the face (a two-sided piece seen from behind
// takes the back's), so that a software rasteriser's pixels only mix colour and fog: on a
// flat face it is the same, on a round one it differs by a few levels along the line where
// the light stops.
constexpr const char* kMeshVs = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in mat4 aModel;         // locations 2..5
layout(location = 6) in mat3 aNormalMatrix;  // locations 6..8
layout(location = 9) in vec4 aColor;
uniform mat4 uViewProj;
uniform int uUnlit;
uniform vec3 uLightDir;   // towards the light
out vec3 vWorld;
out vec2 vLight;          // the light on the front and on the back of the face
out vec4 vColor;
float shade(vec3 n) {
    float diffuse = max(dot(n, uLightDir), 0.0);
    float ambient = 0.44 + 0.12 * (n.y * 0.5 + 0.5);
    return min(ambient + 0.56 * diffuse, 1.06);
}
void main() {
    vec4 world = aModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vec3 n = normalize(aNormalMatrix * aNormal);
    vLight = uUnlit == 0 ? vec2(shade(n), shade(-n)) : vec2(1.0);
    vColor = aColor;
    gl_Position = uViewProj * world;
}
)";
constexpr const char* kMeshFs = R"(
in vec3 vWorld;
in vec2 vLight;
in vec4 vColor;
uniform vec3 uCameraPos;
uniform vec3 uFogColor;
uniform vec2 uFogRange;   // start, end
out vec4 fragColor;
void main() {
    vec3 color = vColor.rgb * (gl_FrontFacing ? vLight.x : vLight.y);
    float dist = length(vWorld - uCameraPos);
    float fog = clamp((dist - uFogRange.x) / max(uFogRange.y - uFogRange.x, 0.001), 0.0, 1.0);
    color = mix(color, uFogColor, fog);
    fragColor = vec4(color * vColor.a, vColor.a);
}
)";

constexpr const char* kSkyVs = R"(
out vec2 vNdc;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);  // on the far plane: only where nothing else was drawn
}
)";

constexpr const char* kSkyFs = R"(
in vec2 vNdc;
uniform mat4 uInvViewProj;
uniform vec3 uCameraPos;
uniform vec3 uHorizon;
uniform vec3 uTop;
uniform float uTopElevation;  // sine of the elevation seen at the top of the screen
out vec4 fragColor;
void main() {
    vec4 far = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - uCameraPos);
    float t = clamp(dir.y / max(uTopElevation, 0.05), 0.0, 1.0);
    fragColor = vec4(mix(uHorizon, uTop, t), 1.0);
}
)";

// Particles: world-space corners built on the CPU; round with a soft rim.
constexpr const char* kSpriteVs = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec3 vWorld;
out vec2 vUv;
out vec4 vColor;
void main() {
    vWorld = aPosition;
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

constexpr const char* kSpriteFs = R"(
in vec3 vWorld;
in vec2 vUv;
in vec4 vColor;
uniform vec3 uCameraPos;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
out vec4 fragColor;
void main() {
    float r = length(vUv * 2.0 - 1.0);
    float mask = 1.0 - smoothstep(0.78, 1.0, r);
    float dist = length(vWorld - uCameraPos);
    float fog = clamp((dist - uFogRange.x) / max(uFogRange.y - uFogRange.x, 0.001), 0.0, 1.0);
    vec3 color = mix(vColor.rgb, uFogColor, fog);
    float a = vColor.a * mask;
    fragColor = vec4(color * a, a);
}
)";

// Text: red = glyph coverage, green = glyph + outline coverage. Every string of one page
// of the text cache is one draw; each quad brings its colours (their alpha times the
// label's opacity).
constexpr const char* kTextVs = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aFill;
layout(location = 3) in vec4 aOutline;
uniform mat4 uTransform;
out vec2 vUv;
flat out vec4 vFill;
flat out vec4 vOutline;
void main() {
    vUv = aUv;
    vFill = aFill;
    vOutline = aOutline;
    gl_Position = uTransform * vec4(aPosition, 1.0);
}
)";

constexpr const char* kTextFs = R"(
in vec2 vUv;
flat in vec4 vFill;
flat in vec4 vOutline;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    vec2 cov = texture(uTexture, vUv).rg;
    vec4 fill = vec4(vFill.rgb * vFill.a, vFill.a) * cov.r;
    vec4 outline = vec4(vOutline.rgb * vOutline.a, vOutline.a) * cov.g * (1.0 - cov.r);
    fragColor = fill + outline;
}
)";

// UI images: rounded rectangles and the icons, as signed distances in pixels. Neighbours
// in the drawing order with the same icon are one draw; each quad brings its rectangle,
// colour and shape.
constexpr const char* kUiVs = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec4 aRect;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aShape;  // corner radius, lip
uniform mat4 uTransform;
out vec2 vPixel;
flat out vec4 vRect;
flat out vec4 vColor;
flat out vec2 vShape;
void main() {
    vPixel = aPosition;
    vRect = aRect;
    vColor = aColor;
    vShape = aShape;
    gl_Position = uTransform * vec4(aPosition, 0.0, 1.0);
}
)";

constexpr const char* kUiFs = R"(
in vec2 vPixel;
flat in vec4 vRect;       // min x, min y, max x, max y (pixels, y down)
flat in vec4 vColor;
flat in vec2 vShape;      // corner radius; height of a button's darker bottom edge (0: none), pixels
uniform int uIcon;        // 0 none, 1 lock, 2 coin, 3 hand, 4 arrow left, 5 arrow right,
                          // 6 speaker, 7 speaker off, 8 vibrate, 9 vibrate off
out vec4 fragColor;

const vec3 kInk = vec3(0.11, 0.12, 0.16);

float roundBox(vec2 p, vec2 halfSize, float r) {
    vec2 q = abs(p) - halfSize + r;
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}
float segment(vec2 p, vec2 a, vec2 b, float r) {
    vec2 pa = p - a, ba = b - a;
    float h = clamp(dot(pa, ba) / dot(ba, ba), 0.0, 1.0);
    return length(pa - ba * h) - r;
}
// Coverage of the inside of a distance field whose units are `px` per pixel.
float inside(float d, float px) { return clamp(0.5 - d / px, 0.0, 1.0); }
// Paint `c` (straight alpha) over premultiplied `dst` with coverage `k`.
vec4 over(vec4 dst, vec3 c, float k) { return vec4(c * k, k) + dst * (1.0 - k); }

float lockShape(vec2 q) {
    float body = roundBox(q - vec2(0.0, -0.34), vec2(0.66, 0.5), 0.14);
    vec2 c = vec2(0.0, 0.16);
    float arc = q.y >= c.y ? abs(length(q - c) - 0.4) - 0.1 : 1e3;
    float legs = min(segment(q, vec2(-0.4, c.y), vec2(-0.4, -0.1), 0.1),
                     segment(q, vec2(0.4, c.y), vec2(0.4, -0.1), 0.1));
    return min(body, min(arc, legs));
}
float handShape(vec2 q) {
    float index = segment(q, vec2(-0.14, 0.0), vec2(-0.14, 0.7), 0.16);
    float palm = roundBox(q - vec2(0.08, -0.45), vec2(0.38, 0.36), 0.22);
    float middle = segment(q, vec2(0.12, -0.1), vec2(0.12, 0.14), 0.14);
    float ring = segment(q, vec2(0.34, -0.14), vec2(0.34, 0.06), 0.13);
    float thumb = segment(q, vec2(-0.28, -0.4), vec2(-0.58, -0.08), 0.13);
    return min(min(index, palm), min(min(middle, ring), thumb));
}
float arrowShape(vec2 q) {
    return min(segment(q, vec2(-0.4, 0.0), vec2(0.3, 0.62), 0.17),
               segment(q, vec2(-0.4, 0.0), vec2(0.3, -0.62), 0.17));
}

// A speaker: box and cone, then two sound waves (on) or a cross (off).
float speakerShape(vec2 q, bool on) {
    float box = roundBox(q - vec2(-0.5, 0.0), vec2(0.14, 0.2), 0.04);
    float spread = 0.2 + (q.x + 0.36) * 0.85;
    float cone = max(max(-0.36 - q.x, q.x - 0.06), (abs(q.y) - spread) * 0.76);
    float d = min(box, cone);
    if (on) {
        vec2 c = q - vec2(0.06, 0.0);
        if (c.x > abs(c.y) * 0.8) {
            d = min(d, abs(length(c) - 0.36) - 0.07);
            d = min(d, abs(length(c) - 0.64) - 0.07);
        }
    } else {
        d = min(d, min(segment(q, vec2(0.3, -0.26), vec2(0.78, 0.26), 0.08),
                       segment(q, vec2(0.3, 0.26), vec2(0.78, -0.26), 0.08)));
    }
    return d;
}
// A phone shaking: its body with marks either side (on), or struck through (off).
float vibrateShape(vec2 q, bool on) {
    float d = abs(roundBox(q, vec2(0.28, 0.56), 0.1)) - 0.07;
    d = min(d, segment(q, vec2(-0.08, -0.42), vec2(0.08, -0.42), 0.04));
    if (on) {
        vec2 a = vec2(abs(q.x), q.y);
        d = min(d, segment(a, vec2(0.52, -0.28), vec2(0.52, 0.28), 0.06));
        d = min(d, segment(a, vec2(0.74, -0.16), vec2(0.74, 0.16), 0.06));
    } else {
        d = min(d, segment(q, vec2(-0.7, -0.7), vec2(0.7, 0.7), 0.08));
    }
    return d;
}

void main() {
    vec2 center = (vRect.xy + vRect.zw) * 0.5;
    vec2 halfSize = (vRect.zw - vRect.xy) * 0.5;
    vec4 color = vec4(0.0);
    if (uIcon == 0) {
        float d = roundBox(vPixel - center, halfSize, vShape.x);
        float k = inside(d, 1.0);
        vec3 c = vColor.rgb;
        if (vShape.y > 0.0) c *= mix(1.0, 0.8, clamp(vPixel.y - (vRect.w - vShape.y) + 0.5, 0.0, 1.0));
        color = vec4(c * k, k);
    }
#if ICONS
    else {
        // Icons fill the largest centred square, in units of its half side, y up.
        float side = max(min(halfSize.x, halfSize.y), 0.5);
        vec2 q = (vPixel - center) / side * vec2(1.0, -1.0) * 1.08;
        float px = 1.08 / side;
        vec3 c = vColor.rgb;
        if (uIcon == 2) {
            float r = length(q);
            color = over(color, c * 0.72, inside(r - 0.92, px));
            color = over(color, c, inside(r - 0.74, px));
            color = over(color, c * 0.8, inside(abs(r - 0.5) - 0.06, px));
        } else {
            float d;
            if (uIcon == 1) d = lockShape(q);
            else if (uIcon == 3) d = handShape(q);
            else if (uIcon == 6 || uIcon == 7) d = speakerShape(q, uIcon == 6);
            else if (uIcon == 8 || uIcon == 9) d = vibrateShape(q, uIcon == 8);
            else d = arrowShape(uIcon == 5 ? vec2(-q.x, q.y) : q);
            color = over(color, kInk, inside(d - 0.08, px));
            color = over(color, c, inside(d, px));
            if (uIcon == 1) {
                float hole = min(length(q - vec2(0.0, -0.26)) - 0.12,
                                 segment(q, vec2(0.0, -0.26), vec2(0.0, -0.52), 0.055));
                color = over(color, mix(c, kInk, 0.75), inside(hole, px));
            }
        }
    }
#endif
    fragColor = color * vColor.a;
}
)";

// Whether a shader compiled or a program linked; if not, `error` gets the log and the
// object is deleted.
template <class GetStatus, class GetLog, class Delete>
bool Succeeded(GLuint object, GLenum status, GetStatus getStatus, GetLog getLog, Delete remove, const char* what,
               std::string* error) {
    GLint ok = 0;
    getStatus(object, status, &ok);
    if (ok) return true;
    char log[2048];
    getLog(object, static_cast<GLsizei>(sizeof log), nullptr, log);
    if (error) *error = std::string(what) + ": " + log;
    remove(object);
    return false;
}

// `defines` follow the version line: "#define NAME VALUE" lines that pick a variant.
GLuint Compile(GLenum type, const char* source, const char* defines, std::string* error) {
    GLuint s = glCreateShader(type);
    const char* parts[3] = {kGlslPrefix, defines, source};
    glShaderSource(s, 3, parts, nullptr);
    glCompileShader(s);
    auto status = [](GLuint o, GLenum n, GLint* v) { glGetShaderiv(o, n, v); };
    auto log = [](GLuint o, GLsizei n, GLsizei* l, char* t) { glGetShaderInfoLog(o, n, l, t); };
    auto remove = [](GLuint o) { glDeleteShader(o); };
    return Succeeded(s, GL_COMPILE_STATUS, status, log, remove, "shader", error) ? s : 0;
}

GLuint Link(const char* vs, const char* fs, std::string* error, const char* defines = "") {
    GLuint v = Compile(GL_VERTEX_SHADER, vs, defines, error);
    if (!v) return 0;
    GLuint f = Compile(GL_FRAGMENT_SHADER, fs, defines, error);
    if (!f) {
        glDeleteShader(v);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    glDeleteShader(v);
    glDeleteShader(f);
    auto status = [](GLuint o, GLenum n, GLint* v) { glGetProgramiv(o, n, v); };
    auto log = [](GLuint o, GLsizei n, GLsizei* l, char* t) { glGetProgramInfoLog(o, n, l, t); };
    auto remove = [](GLuint o) { glDeleteProgram(o); };
    return Succeeded(p, GL_LINK_STATUS, status, log, remove, "shader link", error) ? p : 0;
}

// ---------------------------------------------------------------- primitives

struct Vertex {
    Vec3 position;
    Vec3 normal;
};

struct MeshData {
    std::vector<Vertex> vertices;
    std::vector<GLushort> indices;

    GLushort Add(const Vec3& p, const Vec3& n) {
        vertices.push_back({p, n});
        return static_cast<GLushort>(vertices.size() - 1);
    }
    // Adds a triangle wound counter-clockwise seen from the side its normals face.
    void Triangle(GLushort a, GLushort b, GLushort c) {
        const Vec3& pa = vertices[a].position;
        Vec3 face = glm::cross(vertices[b].position - pa, vertices[c].position - pa);
        Vec3 outward = vertices[a].normal + vertices[b].normal + vertices[c].normal;
        if (glm::dot(face, outward) < 0.0f) std::swap(b, c);
        indices.insert(indices.end(), {a, b, c});
    }
    void Quad(GLushort a, GLushort b, GLushort c, GLushort d) {
        Triangle(a, b, c);
        Triangle(a, c, d);
    }
};

MeshData MakeBox() {
    MeshData m;
    const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vec3& n : normals) {
        Vec3 u = std::abs(n.y) > 0.5f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
        Vec3 v = glm::cross(n, u);
        Vec3 c = n * 0.5f;
        GLushort a = m.Add(c - u * 0.5f - v * 0.5f, n);
        GLushort b = m.Add(c + u * 0.5f - v * 0.5f, n);
        GLushort d = m.Add(c + u * 0.5f + v * 0.5f, n);
        GLushort e = m.Add(c - u * 0.5f + v * 0.5f, n);
        m.Quad(a, b, d, e);
    }
    return m;
}

// A prism of radius 0.5 and height 1 along y: smooth sides for a cylinder, flat faces for
// a hexagon (with a corner at +x, so flat faces look along z).
MeshData MakePrism(int segments, bool smooth) {
    MeshData m;
    const float step = 2.0f * glm::pi<float>() / static_cast<float>(segments);
    auto at = [&](int i) { return Vec3(std::cos(i * step) * 0.5f, 0.0f, std::sin(i * step) * 0.5f); };
    for (int i = 0; i < segments; ++i) {
        Vec3 p0 = at(i), p1 = at(i + 1);
        Vec3 n0 = smooth ? glm::normalize(p0) : glm::normalize(at(i) + at(i + 1));
        Vec3 n1 = smooth ? glm::normalize(p1) : n0;
        GLushort a = m.Add(p0 + Vec3(0, -0.5f, 0), n0);
        GLushort b = m.Add(p1 + Vec3(0, -0.5f, 0), n1);
        GLushort c = m.Add(p1 + Vec3(0, 0.5f, 0), n1);
        GLushort d = m.Add(p0 + Vec3(0, 0.5f, 0), n0);
        m.Quad(a, b, c, d);
    }
    for (float y : {0.5f, -0.5f}) {
        Vec3 n(0, y > 0 ? 1.0f : -1.0f, 0);
        GLushort centre = m.Add(Vec3(0, y, 0), n);
        GLushort first = 0, prev = 0;
        for (int i = 0; i <= segments; ++i) {
            GLushort v = i == segments ? first : m.Add(at(i) + Vec3(0, y, 0), n);
            if (i == 0) first = v;
            else m.Triangle(centre, prev, v);
            prev = v;
        }
    }
    return m;
}

// A sphere of radius 0.5; with `stretch` its halves move apart by that much each way,
// joined by a cylinder: the capsule.
MeshData MakeRound(float stretch) {
    MeshData m;
    const int slices = 28, stacks = 16;  // stacks even: the equator is a ring
    std::vector<std::vector<GLushort>> rings;
    for (int k = 0; k <= stacks; ++k) {
        // The equator appears twice when stretched: once for each half.
        int copies = (stretch > 0.0f && k == stacks / 2) ? 2 : 1;
        for (int copy = 0; copy < copies; ++copy) {
            float phi = glm::pi<float>() * static_cast<float>(k) / stacks;
            bool upper = k < stacks / 2 || (k == stacks / 2 && copy == 0 && copies == 2);
            float lift = stretch > 0.0f ? (upper ? stretch : -stretch) : 0.0f;
            std::vector<GLushort> ring;
            for (int s = 0; s <= slices; ++s) {
                float theta = 2.0f * glm::pi<float>() * static_cast<float>(s) / slices;
                Vec3 n(std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta));
                ring.push_back(m.Add(n * 0.5f + Vec3(0, lift, 0), n));
            }
            rings.push_back(std::move(ring));
        }
    }
    for (std::size_t r = 0; r + 1 < rings.size(); ++r)
        for (int s = 0; s < slices; ++s) {
            GLushort a = rings[r][s], b = rings[r][s + 1], c = rings[r + 1][s + 1], d = rings[r + 1][s];
            // Skip the zero-area triangles at the poles.
            if (r == 0) m.Triangle(a, c, d);
            else if (r + 2 == rings.size()) m.Triangle(a, b, c);
            else m.Quad(a, b, c, d);
        }
    return m;
}

MeshData MakeFlat(const Vec3& u, const Vec3& v, const Vec3& n) {
    MeshData m;
    GLushort a = m.Add(-u * 0.5f - v * 0.5f, n);
    GLushort b = m.Add(u * 0.5f - v * 0.5f, n);
    GLushort c = m.Add(u * 0.5f + v * 0.5f, n);
    GLushort d = m.Add(-u * 0.5f + v * 0.5f, n);
    m.Quad(a, b, c, d);
    return m;
}

constexpr int kMeshKinds = 7;

MeshData MakeMesh(Mesh kind) {
    switch (kind) {
        case Mesh::Box: return MakeBox();
        case Mesh::Cylinder: return MakePrism(32, true);
        case Mesh::HexPrism: return MakePrism(6, false);
        case Mesh::Sphere: return MakeRound(0.0f);
        case Mesh::Capsule: return MakeRound(0.5f);
        case Mesh::Plane: return MakeFlat(Vec3(1, 0, 0), Vec3(0, 0, 1), Vec3(0, 1, 0));
        case Mesh::Quad: return MakeFlat(Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, -1));
    }
    return MakeBox();
}

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ebo = 0;
    GLsizei count = 0;
    bool twoSided = false;  // flat pieces show from both sides
};

// ---------------------------------------------------------------- per-frame lists

// What one instance of a mesh brings to the vertex shader (attributes 2..9).
struct MeshInstance {
    Mat4 model;
    glm::mat3 normalMatrix;
    Color color;
};
static_assert(sizeof(MeshInstance) == 29 * sizeof(float), "instance attributes are tightly packed floats");

struct MeshDraw {
    Mesh mesh;
    bool unlit;
    bool mirrored;  // the model turns the winding round
    float depth;
    MeshInstance instance;
};

// Meshes that one instanced draw shows: the same primitive, lighting and winding.
struct MeshBatch {
    Mesh mesh;
    bool unlit;
    bool mirrored;
    GLsizei first, count;  // instances in the frame's instance buffer
};

bool SameBatch(const MeshDraw& a, const MeshDraw& b) {
    return a.mesh == b.mesh && a.unlit == b.unlit && a.mirrored == b.mirrored;
}

struct LabelDraw {
    const TextLabel* label;
    Vec3 position;
    Vec3 right;  // world axes of the text, unit length
    Vec3 up;
    float scale;  // world scale of the object
};

// The quads of labels, UI text and UI images: each kind has its vertex format, and a run of
// neighbours in the drawing order that share a program and texture is one draw.
struct TextVertex {
    Vec3 position;
    Vec2 uv;
    Color fill;  // alpha times the opacity of the whole text
    Color outline;
};

struct ImageVertex {
    Vec2 position;  // pixels
    Vec4 rect;      // min x, min y, max x, max y
    Color color;
    Vec2 shape;     // corner radius, lip
};

struct QuadRun {
    bool text;
    GLuint texture;  // text: its page
    int icon;        // images: the icon (0: a plain rectangle)
    GLint first;     // vertices in the kind's list
    GLsizei count;
};

bool HasArea(const Mat4& m) {
    return glm::dot(Vec3(m[0]), Vec3(m[0])) > 1e-12f && glm::dot(Vec3(m[1]), Vec3(m[1])) > 1e-12f &&
           glm::dot(Vec3(m[2]), Vec3(m[2])) > 1e-12f;
}

}  // namespace

// ---------------------------------------------------------------- renderer

struct GlRenderer::Impl {
    // The UI's rectangles and its icons are two variants of one shader (ICONS 0 and 1): a
    // software rasteriser such as SwiftShader pays for every branch of a shader on every
    // pixel, and the rectangles, most of the UI's area, have no use for the icons' shapes.
    GLuint meshProgram = 0, skyProgram = 0, spriteProgram = 0, textProgram = 0, uiProgram = 0, iconProgram = 0;
    std::array<GpuMesh, kMeshKinds> meshes{};
    // The instances of the frame's meshes, opaque then translucent, uploaded once a frame.
    GLuint instanceVbo = 0;
    GLuint emptyVao = 0;
    GLuint spriteVao = 0, spriteVbo = 0;
    GLuint textVao = 0, textVbo = 0, imageVao = 0, imageVbo = 0;
    std::unique_ptr<GlText> text;

    // Offscreen targets: multisampled drawing target and its resolved copy.
    GLuint msFbo = 0, msColor = 0, msDepth = 0;
    GLuint fbo = 0, color = 0;
    int width = 0, height = 0;
    int samples = 0;
    int drawCalls = 0;  // of the frame being drawn (or the last one)
    long targetsCreated = 0;  // framebuffers and renderbuffers, made again at each new size
    bool haveFrame = false;

    // Uniform locations.
    struct {
        GLint viewProj, unlit, lightDir, cameraPos, fogColor, fogRange;
    } mesh{};
    struct {
        GLint invViewProj, cameraPos, horizon, top, topElevation;
    } sky{};
    struct {
        GLint viewProj, cameraPos, fogColor, fogRange;
    } sprite{};
    struct {
        GLint transform, texture;
    } textU{};
    struct UiUniforms {
        GLint transform, icon;
    } ui{}, iconU{};

    // Frame lists, kept to reuse their storage.
    std::vector<MeshDraw> opaque, translucent;
    std::vector<MeshInstance> instances;
    std::vector<MeshBatch> opaqueBatches, translucentBatches;
    float viewHandedness = 1.0f;  // sign of the view-projection's determinant
    std::vector<LabelDraw> labels;
    std::vector<const ParticleEffect*> effects;
    std::vector<GameObject*> canvases;
    std::vector<float> spriteData;
    std::vector<TextVertex> textVertices;
    std::vector<ImageVertex> imageVertices;
    std::vector<QuadRun> quadRuns;

    ~Impl();
    bool Init(const std::string& fontPath, int maxMultisamples, std::string* error);
    void EnsureTargets(int w, int h);
    void ReleaseTargets();
    void Collect(GameObject& object, const Mat4& parent, const Vec3& cameraPos, const Vec3& cameraForward);
    // The view's six planes (inside: dot(xyz, p) + w >= 0) and where the fog hides all.
    std::array<Vec4, 6> frustum{};
    Vec3 eye{0.0f};
    float fogEnd = 1e9f;
    void SetView(const Mat4& viewProj, const Vec3& cameraPos, float fogEndDistance);
    bool InView(const Vec3& centre, float radius) const;
    void DrawWorld(Scene& scene, const Camera& camera, int w, int h);
    // Groups runs of the list that one draw can show, appending their instances.
    void Batch(const std::vector<MeshDraw>& list, std::vector<MeshBatch>& batches);
    void DrawBatches(const std::vector<MeshBatch>& batches);
    void DrawLabels(const Mat4& viewProj, const Camera& camera, const Vec3& cameraPos, const Vec3& cameraForward,
                    const Vec3& camRight, const Vec3& camUp, int h);
    void DrawUi(int w, int h);
    // Quads of a pass: corners in drawing order (two triangles 0 1 2 and 0 2 3), for text
    // with their places on the image (0..1, v down).
    void AddTextQuad(const GlText::Texture& tex, const std::array<Vec3, 4>& corners, const std::array<Vec2, 4>& st,
                     const Color& fill, const Color& outline);
    void AddImageQuad(int icon, const ScreenRect& r, const Color& color, float radius, float lip);
    void AddRun(bool isText, GLuint texture, int icon, GLint first);
    // Uploads the pass's quads and draws its runs; `transform` maps their positions to clip
    // space.
    void DrawQuads(const Mat4& transform);
};

GlRenderer::Impl::~Impl() {
    text.reset();
    ReleaseTargets();
    for (GpuMesh& m : meshes) {
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ebo);
        glDeleteVertexArrays(1, &m.vao);
    }
    glDeleteBuffers(1, &instanceVbo);
    glDeleteVertexArrays(1, &emptyVao);
    glDeleteVertexArrays(1, &spriteVao);
    glDeleteBuffers(1, &spriteVbo);
    for (GLuint vao : {textVao, imageVao}) glDeleteVertexArrays(1, &vao);
    for (GLuint vbo : {textVbo, imageVbo}) glDeleteBuffers(1, &vbo);
    for (GLuint p : {meshProgram, skyProgram, spriteProgram, textProgram, uiProgram, iconProgram}) glDeleteProgram(p);
}

bool GlRenderer::Impl::Init(const std::string& fontPath, int maxMultisamples, std::string* error) {
    if (!(meshProgram = Link(kMeshVs, kMeshFs, error))) return false;
    if (!(skyProgram = Link(kSkyVs, kSkyFs, error))) return false;
    if (!(spriteProgram = Link(kSpriteVs, kSpriteFs, error))) return false;
    if (!(textProgram = Link(kTextVs, kTextFs, error))) return false;
    if (!(uiProgram = Link(kUiVs, kUiFs, error, "#define ICONS 0\n"))) return false;
    if (!(iconProgram = Link(kUiVs, kUiFs, error, "#define ICONS 1\n"))) return false;

    auto loc = [](GLuint p, const char* name) { return glGetUniformLocation(p, name); };
    mesh = {loc(meshProgram, "uViewProj"), loc(meshProgram, "uUnlit"), loc(meshProgram, "uLightDir"),
            loc(meshProgram, "uCameraPos"), loc(meshProgram, "uFogColor"), loc(meshProgram, "uFogRange")};
    sky = {loc(skyProgram, "uInvViewProj"), loc(skyProgram, "uCameraPos"), loc(skyProgram, "uHorizon"),
           loc(skyProgram, "uTop"), loc(skyProgram, "uTopElevation")};
    sprite = {loc(spriteProgram, "uViewProj"), loc(spriteProgram, "uCameraPos"), loc(spriteProgram, "uFogColor"),
              loc(spriteProgram, "uFogRange")};
    textU = {loc(textProgram, "uTransform"), loc(textProgram, "uTexture")};
    for (auto [program, u] : {std::pair{uiProgram, &ui}, std::pair{iconProgram, &iconU}})
        *u = {loc(program, "uTransform"), loc(program, "uIcon")};

    glGenBuffers(1, &instanceVbo);
    for (int k = 0; k < kMeshKinds; ++k) {
        const Mesh kind = static_cast<Mesh>(k);
        MeshData data = MakeMesh(kind);
        GpuMesh& g = meshes[k];
        g.count = static_cast<GLsizei>(data.indices.size());
        g.twoSided = kind == Mesh::Plane || kind == Mesh::Quad;
        glGenVertexArrays(1, &g.vao);
        glBindVertexArray(g.vao);
        glGenBuffers(1, &g.vbo);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(Vertex)),
                     data.vertices.data(), GL_STATIC_DRAW);
        glGenBuffers(1, &g.ebo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(GLushort)),
                     data.indices.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<const void*>(offsetof(Vertex, normal)));
        // The instance attributes advance once per instance; DrawBatches points them at a
        // batch's instances.
        for (GLuint a = 2; a <= 9; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribDivisor(a, 1);
        }
    }

    glGenVertexArrays(1, &emptyVao);

    glGenVertexArrays(1, &spriteVao);
    glBindVertexArray(spriteVao);
    glGenBuffers(1, &spriteVbo);
    glBindBuffer(GL_ARRAY_BUFFER, spriteVbo);
    const GLsizei spriteStride = 9 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, spriteStride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, spriteStride, reinterpret_cast<const void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, spriteStride, reinterpret_cast<const void*>(5 * sizeof(float)));

    // Float attributes of a tightly packed vertex: (location, floats, offset).
    auto layout = [](GLuint& vao, GLuint& vbo, GLsizei stride, std::initializer_list<std::array<std::size_t, 3>> attributes) {
        glGenVertexArrays(1, &vao);
        glBindVertexArray(vao);
        glGenBuffers(1, &vbo);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        for (const auto& [location, size, offset] : attributes) {
            glEnableVertexAttribArray(static_cast<GLuint>(location));
            glVertexAttribPointer(static_cast<GLuint>(location), static_cast<GLint>(size), GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<const void*>(offset));
        }
    };
    layout(textVao, textVbo, sizeof(TextVertex),
           {{0, 3, offsetof(TextVertex, position)}, {1, 2, offsetof(TextVertex, uv)},
            {2, 4, offsetof(TextVertex, fill)}, {3, 4, offsetof(TextVertex, outline)}});
    layout(imageVao, imageVbo, sizeof(ImageVertex),
           {{0, 2, offsetof(ImageVertex, position)}, {1, 4, offsetof(ImageVertex, rect)},
            {2, 4, offsetof(ImageVertex, color)}, {3, 2, offsetof(ImageVertex, shape)}});
    glBindVertexArray(0);

    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    samples = std::min(maxMultisamples, static_cast<int>(maxSamples));
    // A rasteriser that runs on the CPU (Mesa's llvmpipe and softpipe, SwiftShader) stores
    // and resolves every sample itself: four samples double the cost of a 1080x1920 frame.
    // There the edges stay as they are; a GPU multisamples almost for free.
    const auto* rendererName = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const std::string name = rendererName ? rendererName : "";
    for (const char* software : {"llvmpipe", "softpipe", "SwiftShader"})
        if (name.find(software) != std::string::npos) samples = 0;

    text = GlText::Create(fontPath, error);
    return text != nullptr;
}

void GlRenderer::Impl::ReleaseTargets() {
    glDeleteFramebuffers(1, &msFbo);
    glDeleteRenderbuffers(1, &msColor);
    glDeleteRenderbuffers(1, &msDepth);
    glDeleteFramebuffers(1, &fbo);
    glDeleteRenderbuffers(1, &color);
    msFbo = msColor = msDepth = fbo = color = 0;
    width = height = 0;
    haveFrame = false;
}

void GlRenderer::Impl::EnsureTargets(int w, int h) {
    if (w == width && h == height && fbo) return;
    ReleaseTargets();
    width = w;
    height = h;
    auto makeTarget = [&](int s, GLuint& target, GLuint& colorRb, GLuint* depthRb) {
        targetsCreated += depthRb ? 3 : 2;
        glGenFramebuffers(1, &target);
        glBindFramebuffer(GL_FRAMEBUFFER, target);
        glGenRenderbuffers(1, &colorRb);
        glBindRenderbuffer(GL_RENDERBUFFER, colorRb);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, s, GL_RGBA8, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorRb);
        if (depthRb) {
            glGenRenderbuffers(1, depthRb);
            glBindRenderbuffer(GL_RENDERBUFFER, *depthRb);
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, s, GL_DEPTH_COMPONENT24, w, h);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, *depthRb);
        }
        return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    };
    if (samples > 0 && !makeTarget(samples, msFbo, msColor, &msDepth)) {
        // No multisampling here: draw straight into the resolved target.
        glDeleteFramebuffers(1, &msFbo);
        glDeleteRenderbuffers(1, &msColor);
        glDeleteRenderbuffers(1, &msDepth);
        msFbo = msColor = msDepth = 0;
        samples = 0;
    }
    GLuint depth = 0;
    makeTarget(0, fbo, color, samples > 0 ? nullptr : &depth);
    // Without multisampling the resolved target carries the depth buffer; it is released
    // with the colour one through msDepth.
    if (depth) msDepth = depth;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void GlRenderer::Impl::Collect(GameObject& object, const Mat4& parent, const Vec3& cameraPos,
                               const Vec3& cameraForward) {
    if (!object.activeSelf()) return;
    const Transform& t = object.transform();
    Mat4 world = glm::translate(parent, t.localPosition()) * glm::mat4_cast(t.localRotation());

    const TextLabel* label = nullptr;
    for (const auto& c : object.components()) {
        Component* comp = c.get();
        if (dynamic_cast<UiCanvas*>(comp)) {
            // A canvas and everything under it is drawn by the UI pass.
            canvases.push_back(&object);
            return;
        }
        if (!comp->enabled()) continue;
        if (auto* l = dynamic_cast<TextLabel*>(comp)) label = l;
        else if (auto* p = dynamic_cast<ParticleEffect*>(comp)) {
            if (!p->particles().empty()) effects.push_back(p);
        }
    }
    world = glm::scale(world, t.localScale());

    for (const auto& c : object.components()) {
        auto* r = dynamic_cast<MeshRenderer*>(c.get());
        if (!r || !r->enabled()) continue;
        // The material as it stands, shared or the renderer's own copy; reading it must not
        // make a copy (material() would), or changes to a shared material would stop showing.
        static const Material kDefault;
        const Material& material = r->sharedMaterial ? *r->sharedMaterial : kDefault;
        if (material.color.a <= 0.002f) continue;
        Mat4 model = glm::scale(glm::translate(world, r->meshOffset), r->meshScale);
        if (!HasArea(model)) continue;
        const Vec3 centre(model[3]);
        // A sphere around the unit primitive (the capsule is two units tall): what lies
        // wholly outside the view or beyond the fog is not drawn.
        const float radius = 0.5f * glm::length(Vec3(model[0])) + (r->mesh == Mesh::Capsule ? 1.0f : 0.5f) *
                             glm::length(Vec3(model[1])) + 0.5f * glm::length(Vec3(model[2]));
        if (!InView(centre, radius)) continue;
        const glm::mat3 linear(model);
        MeshDraw d{r->mesh, material.unlit, viewHandedness * glm::determinant(linear) < 0.0f,
                   glm::dot(centre - cameraPos, cameraForward),
                   {model, glm::transpose(glm::inverse(linear)), material.color}};
        (material.color.a < 0.999f ? translucent : opaque).push_back(d);
    }
    if (label && !label->text.empty() && HasArea(world)) {
        Vec3 right = Vec3(world[0]), up = Vec3(world[1]);
        float scale = glm::length(up);
        labels.push_back({label, Vec3(world[3]), glm::normalize(right), up / scale, scale});
    }

    for (Transform* child : t.children()) Collect(child->gameObject(), world, cameraPos, cameraForward);
}

void GlRenderer::Impl::SetView(const Mat4& viewProj, const Vec3& cameraPos, float fogEndDistance) {
    const glm::mat4 t = glm::transpose(viewProj);  // rows of the matrix
    const Vec4 planes[6] = {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
    for (int i = 0; i < 6; ++i) {
        const float n = glm::length(Vec3(planes[i]));
        frustum[i] = n > 0.0f ? planes[i] / n : Vec4(0, 0, 0, 1);
    }
    eye = cameraPos;
    fogEnd = fogEndDistance;
}

bool GlRenderer::Impl::InView(const Vec3& centre, float radius) const {
    for (const Vec4& p : frustum)
        if (glm::dot(Vec3(p), centre) + p.w < -radius) return false;
    return glm::length(centre - eye) - radius < fogEnd;
}

void GlRenderer::Impl::AddRun(bool isText, GLuint texture, int icon, GLint first) {
    if (!quadRuns.empty()) {
        QuadRun& last = quadRuns.back();
        if (last.text == isText && last.texture == texture && last.icon == icon) {
            last.count += 6;
            return;
        }
    }
    quadRuns.push_back({isText, texture, icon, first, 6});
}

void GlRenderer::Impl::AddTextQuad(const GlText::Texture& tex, const std::array<Vec3, 4>& corners,
                                   const std::array<Vec2, 4>& st, const Color& fill, const Color& outline) {
    AddRun(true, tex.id, 0, static_cast<GLint>(textVertices.size()));
    for (int i : {0, 1, 2, 0, 2, 3}) {
        const Vec2 uv(tex.u0 + st[i].x * (tex.u1 - tex.u0), tex.v0 + st[i].y * (tex.v1 - tex.v0));
        textVertices.push_back({corners[i], uv, fill, outline});
    }
}

void GlRenderer::Impl::AddImageQuad(int icon, const ScreenRect& r, const Color& color, float radius, float lip) {
    AddRun(false, 0, icon, static_cast<GLint>(imageVertices.size()));
    // A pixel of room around the rectangle for its smoothed edge.
    const float x0 = r.min.x - 1, y0 = r.min.y - 1, x1 = r.max.x + 1, y1 = r.max.y + 1;
    const Vec2 corners[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    const Vec4 rect(r.min.x, r.min.y, r.max.x, r.max.y);
    for (int i : {0, 1, 2, 0, 2, 3}) imageVertices.push_back({corners[i], rect, color, Vec2(radius, lip)});
}

void GlRenderer::Impl::DrawQuads(const Mat4& transform) {
    auto upload = [](GLuint vbo, const auto& vertices) {
        if (vertices.empty()) return;
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(vertices[0])), vertices.data(),
                     GL_STREAM_DRAW);
    };
    upload(textVbo, textVertices);
    upload(imageVbo, imageVertices);
    for (auto [program, u] : {std::pair{textProgram, textU.transform}, std::pair{uiProgram, ui.transform},
                              std::pair{iconProgram, iconU.transform}}) {
        glUseProgram(program);
        glUniformMatrix4fv(u, 1, GL_FALSE, glm::value_ptr(transform));
    }
    glUseProgram(textProgram);
    glUniform1i(textU.texture, 0);
    glActiveTexture(GL_TEXTURE0);
    GLuint program = textProgram;
    for (const QuadRun& run : quadRuns) {
        const GLuint want = run.text ? textProgram : run.icon == 0 ? uiProgram : iconProgram;
        if (want != program) glUseProgram(program = want);
        if (run.text) {
            glBindVertexArray(textVao);
            glBindTexture(GL_TEXTURE_2D, run.texture);
        } else {
            glBindVertexArray(imageVao);
            glUniform1i(run.icon == 0 ? ui.icon : iconU.icon, run.icon);
        }
        glDrawArrays(GL_TRIANGLES, run.first, run.count);
        ++drawCalls;
    }
    textVertices.clear();
    imageVertices.clear();
    quadRuns.clear();
}

void GlRenderer::Impl::DrawWorld(Scene& scene, const Camera& camera, int w, int h) {
    const Mat4 view = camera.View();
    Mat4 projection = camera.Projection(w, h);
    // The camera's own axes are the screen's: billboards and the mirror check use them.
    const Vec3 cameraPos = camera.transform().position();
    const Vec3 cameraForward = glm::normalize(camera.transform().forward());
    const Vec3 camRight = glm::normalize(camera.transform().right());
    const Vec3 camUp = glm::normalize(camera.transform().up());
    // The world is seen with +x on the right of a camera looking along +z. Should the
    // camera's matrices show it mirrored, flip the picture rather than draw it wrong.
    {
        Vec3 ahead = cameraPos + cameraForward * 10.0f;
        Vec4 a = projection * view * Vec4(ahead, 1.0f);
        Vec4 b = projection * view * Vec4(ahead + camRight, 1.0f);
        if (a.w > 0.0f && b.w > 0.0f && b.x / b.w < a.x / a.w)
            projection = glm::scale(Mat4(1.0f), Vec3(-1.0f, 1.0f, 1.0f)) * projection;
    }
    const Mat4 viewProj = projection * view;
    const Mat4 invViewProj = glm::inverse(viewProj);
    viewHandedness = glm::determinant(viewProj);
    const Vec3 horizon(camera.skyHorizon), top(camera.skyTop);
    const Vec2 fogRange(camera.fogStart, camera.fogEnd);

    opaque.clear();
    translucent.clear();
    labels.clear();
    effects.clear();
    SetView(viewProj, cameraPos, std::max(camera.fogEnd, camera.fogStart));
    for (GameObject* root : scene.roots()) Collect(*root, Mat4(1.0f), cameraPos, cameraForward);

    // Meshes: opaque grouped by primitive and look (each group one draw, its instances in
    // the scene's order), then translucent back to front (a run of neighbours that look
    // alike one draw).
    std::stable_sort(opaque.begin(), opaque.end(), [](const MeshDraw& a, const MeshDraw& b) {
        return std::tie(a.mesh, a.unlit, a.mirrored) < std::tie(b.mesh, b.unlit, b.mirrored);
    });
    std::stable_sort(translucent.begin(), translucent.end(),
                     [](const MeshDraw& a, const MeshDraw& b) { return a.depth > b.depth; });
    instances.clear();
    Batch(opaque, opaqueBatches);
    Batch(translucent, translucentBatches);
    if (!instances.empty()) {
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(MeshInstance)),
                     instances.data(), GL_STREAM_DRAW);
    }
    // Sky: a gradient from the horizon up to the top of the screen, drawn after the opaque
    // meshes on the far plane, so that the depth test leaves out every pixel they covered
    // (most of a portrait frame is track and ground; a software rasteriser shades only the
    // rest).
    auto drawSky = [&] {
        Vec4 far = invViewProj * Vec4(0.0f, 1.0f, 1.0f, 1.0f);
        Vec3 dir = glm::normalize(Vec3(far) / far.w - cameraPos);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_FALSE);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glUseProgram(skyProgram);
        glUniformMatrix4fv(sky.invViewProj, 1, GL_FALSE, glm::value_ptr(invViewProj));
        glUniform3fv(sky.cameraPos, 1, glm::value_ptr(cameraPos));
        glUniform3fv(sky.horizon, 1, glm::value_ptr(horizon));
        glUniform3fv(sky.top, 1, glm::value_ptr(top));
        glUniform1f(sky.topElevation, dir.y);
        glBindVertexArray(emptyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        ++drawCalls;
        glUseProgram(meshProgram);
    };

    const Vec3 lightDir = glm::normalize(Vec3(-0.4f, 0.85f, -0.35f));
    glUseProgram(meshProgram);
    glUniformMatrix4fv(mesh.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform3fv(mesh.lightDir, 1, glm::value_ptr(lightDir));
    glUniform3fv(mesh.cameraPos, 1, glm::value_ptr(cameraPos));
    glUniform3fv(mesh.fogColor, 1, glm::value_ptr(horizon));
    glUniform2fv(mesh.fogRange, 1, glm::value_ptr(fogRange));
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    DrawBatches(opaqueBatches);
    drawSky();
    glEnable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    DrawBatches(translucentBatches);
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);

    // Particles: one batch of camera-facing quads, fading and shrinking with age.
    spriteData.clear();
    for (const ParticleEffect* e : effects) {
        const float life = std::max(e->lifetime, 0.001f);
        for (const ParticleEffect::Particle& p : e->particles()) {
            float age = std::clamp(p.age / life, 0.0f, 1.0f);
            if (age >= 1.0f) continue;
            float half = e->size * 0.5f * (1.0f - 0.4f * age);
            Color c = e->color;
            c.a *= 1.0f - age * age;
            const Vec3 r = camRight * half, u = camUp * half;
            const Vec3 corners[4] = {p.position - r - u, p.position + r - u, p.position + r + u, p.position - r + u};
            const float uvs[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            for (int idx : {0, 1, 2, 0, 2, 3}) {
                spriteData.insert(spriteData.end(), {corners[idx].x, corners[idx].y, corners[idx].z, uvs[idx][0],
                                                     uvs[idx][1], c.r, c.g, c.b, c.a});
            }
        }
    }
    if (!spriteData.empty()) {
        glUseProgram(spriteProgram);
        glUniformMatrix4fv(sprite.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
        glUniform3fv(sprite.cameraPos, 1, glm::value_ptr(cameraPos));
        glUniform3fv(sprite.fogColor, 1, glm::value_ptr(horizon));
        glUniform2fv(sprite.fogRange, 1, glm::value_ptr(fogRange));
        glBindVertexArray(spriteVao);
        glBindBuffer(GL_ARRAY_BUFFER, spriteVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(spriteData.size() * sizeof(float)), spriteData.data(),
                     GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(spriteData.size() / 9));
        ++drawCalls;
    }

    DrawLabels(viewProj, camera, cameraPos, cameraForward, camRight, camUp, h);
    glDepthMask(GL_TRUE);
}

void GlRenderer::Impl::Batch(const std::vector<MeshDraw>& list, std::vector<MeshBatch>& batches) {
    batches.clear();
    for (std::size_t i = 0; i < list.size(); ++i) {
        const MeshDraw& d = list[i];
        if (i == 0 || !SameBatch(d, list[i - 1]))
            batches.push_back({d.mesh, d.unlit, d.mirrored, static_cast<GLsizei>(instances.size()), 0});
        instances.push_back(d.instance);
        ++batches.back().count;
    }
}

void GlRenderer::Impl::DrawBatches(const std::vector<MeshBatch>& batches) {
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    for (const MeshBatch& b : batches) {
        const GpuMesh& g = meshes[static_cast<int>(b.mesh)];
        glBindVertexArray(g.vao);
        if (g.twoSided) glDisable(GL_CULL_FACE);
        else glEnable(GL_CULL_FACE);
        glFrontFace(b.mirrored ? GL_CCW : GL_CW);
        glUniform1i(mesh.unlit, b.unlit ? 1 : 0);
        const std::size_t base = static_cast<std::size_t>(b.first) * sizeof(MeshInstance);
        auto attribute = [&](GLuint location, GLint size, std::size_t offset) {
            glVertexAttribPointer(location, size, GL_FLOAT, GL_FALSE, sizeof(MeshInstance),
                                  reinterpret_cast<const void*>(base + offset));
        };
        for (GLuint c = 0; c < 4; ++c) attribute(2 + c, 4, offsetof(MeshInstance, model) + c * sizeof(Vec4));
        for (GLuint c = 0; c < 3; ++c)
            attribute(6 + c, 3, offsetof(MeshInstance, normalMatrix) + c * sizeof(glm::vec3));
        attribute(9, 4, offsetof(MeshInstance, color));
        glDrawElementsInstanced(GL_TRIANGLES, g.count, GL_UNSIGNED_SHORT, nullptr, b.count);
        ++drawCalls;
    }
}

void GlRenderer::Impl::DrawLabels(const Mat4& viewProj, const Camera& camera, const Vec3& cameraPos,
                                  const Vec3& cameraForward, const Vec3& camRight, const Vec3& camUp, int h) {
    if (labels.empty()) return;
    // Pixels per world unit at distance 1.
    const float focal = static_cast<float>(h) * 0.5f / std::tan(glm::radians(camera.fieldOfView) * 0.5f);
    // Labels are rasterised at one of a few cap heights, the smallest at least as tall as
    // the label on screen, so a moving camera does not re-render them every frame.
    constexpr int kBuckets[] = {16, 24, 32, 48, 64, 96, 128};

    for (const LabelDraw& d : labels) {
        const TextLabel& l = *d.label;
        const float cap = l.height * d.scale;
        Vec3 toCamera = cameraPos - d.position;
        float depth = glm::dot(d.position - cameraPos, cameraForward);
        if (cap <= 0.0f || depth <= camera.nearPlane) continue;
        float fog = std::clamp((glm::length(toCamera) - camera.fogStart) /
                                   std::max(camera.fogEnd - camera.fogStart, 0.001f), 0.0f, 1.0f);
        if (fog >= 1.0f) continue;
        float onScreen = cap * focal / depth;
        int bucket = kBuckets[std::size(kBuckets) - 1];
        for (int b : kBuckets)
            if (b >= onScreen) {
                bucket = b;
                break;
            }
        int outline = l.outline.a > 0.0f ? std::max(1, bucket / 7) : 0;
        const GlText::Texture* tex = text->Get(l.text, bucket, outline, UiText::Align::Center);
        if (!tex) continue;

        // Pull the label a little towards the camera, keeping its size on screen, so text on
        // a face or inside a thin panel stays readable while walls still hide it.
        const float dist = glm::length(toCamera);
        const float pull = std::min(std::max(0.5f, cap), dist * 0.5f);
        const float keep = (dist - pull) / dist;
        const Vec3 centre = d.position + toCamera / dist * pull;
        const float unit = cap / tex->capHeight * keep;  // world units per texture pixel
        const Vec3 right = (l.faceCamera ? camRight : d.right) * unit;
        const Vec3 up = (l.faceCamera ? camUp : d.up) * unit;
        // The caps' middle sits on the object's position.
        const float block = tex->capHeight + (tex->lines - 1) * tex->lineSkip;
        const float topY = block * 0.5f - tex->capHeight + tex->baseline;  // texture top above the centre
        const Vec3 origin = centre - right * (tex->width * 0.5f) + up * topY;
        const Vec3 p0 = origin - up * static_cast<float>(tex->height);
        const Vec3 p1 = p0 + right * static_cast<float>(tex->width);
        const Vec3 p2 = origin + right * static_cast<float>(tex->width);
        const Vec3& p3 = origin;
        const float opacity = 1.0f - fog;
        AddTextQuad(*tex, {p0, p1, p2, p3}, {Vec2(0, 1), Vec2(1, 1), Vec2(1, 0), Vec2(0, 0)},
                    Color(Vec3(l.color), l.color.a * opacity), Color(Vec3(l.outline), l.outline.a * opacity));
    }
    DrawQuads(viewProj);
}

void GlRenderer::Impl::DrawUi(int w, int h) {
    if (canvases.empty()) return;
    // Canvases in tree order, a higher sortOrder drawing later.
    std::stable_sort(canvases.begin(), canvases.end(), [](GameObject* a, GameObject* b) {
        return a->GetComponent<UiCanvas>()->sortOrder < b->GetComponent<UiCanvas>()->sortOrder;
    });
    const float canvasScale = std::min(w / kUiReferenceWidth, h / kUiReferenceHeight);
    const Mat4 ortho = glm::ortho(0.0f, static_cast<float>(w), static_cast<float>(h), 0.0f, -1.0f, 1.0f);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

    auto drawImage = [&](const UiImage& image, const ScreenRect& r, const Vec2& scale, bool button) {
        if (image.color.a <= 0.002f) return;
        Vec2 size = r.size();
        if (size.x <= 0.0f || size.y <= 0.0f) return;
        float radius = std::clamp(image.cornerRadius * canvasScale * std::min(scale.x, scale.y), 0.0f,
                                  std::min(size.x, size.y) * 0.5f);
        int icon = 0;
        switch (image.icon) {
            case UiImage::Icon::None: icon = 0; break;
            case UiImage::Icon::Lock: icon = 1; break;
            case UiImage::Icon::Coin: icon = 2; break;
            case UiImage::Icon::Hand: icon = 3; break;
            case UiImage::Icon::ArrowLeft: icon = 4; break;
            case UiImage::Icon::ArrowRight: icon = 5; break;
            case UiImage::Icon::Speaker: icon = 6; break;
            case UiImage::Icon::SpeakerOff: icon = 7; break;
            case UiImage::Icon::Vibrate: icon = 8; break;
            case UiImage::Icon::VibrateOff: icon = 9; break;
        }
        float lip = (button && icon == 0) ? std::max(2.0f, size.y * 0.08f) : 0.0f;
        AddImageQuad(icon, r, image.color, radius, lip);
    };

    auto drawText = [&](const UiText& t, const ScreenRect& r, const Vec2& scale) {
        if (t.text.empty() || t.color.a <= 0.002f) return;
        const int cap = static_cast<int>(std::lround(t.fontSize * canvasScale));
        if (cap < 1 || scale.x <= 0.0f || scale.y <= 0.0f) return;
        auto outlineFor = [&](int c) { return t.outline.a > 0.0f ? std::max(1, static_cast<int>(std::lround(c * 0.12f))) : 0; };
        int outline = outlineFor(cap);
        const GlText::Texture* tex = text->Get(t.text, cap, outline, t.align);
        if (!tex) return;
        // Text wider than its rectangle is set smaller to fit (down to half its size), so
        // a long caption or a growing number never spills out of its button.
        const float ink = (tex->width - 2.0f * outline) * scale.x;
        const float room = r.size().x * 0.92f;  // a little margin inside the rectangle
        if (ink > room && room > 0.0f) {
            const float fit = std::max(0.5f, room / ink);
            const int smaller = std::max(1, static_cast<int>(cap * fit));
            outline = outlineFor(smaller);
            tex = text->Get(t.text, smaller, outline, t.align);
            if (!tex) return;
        }
        const float tw = tex->width * scale.x, th = tex->height * scale.y;
        const float o = static_cast<float>(outline);
        float x = 0.0f;
        switch (t.align) {
            case UiText::Align::Left: x = r.min.x - o * scale.x; break;
            case UiText::Align::Center: x = r.center().x - tw * 0.5f; break;
            case UiText::Align::Right: x = r.max.x - tw + o * scale.x; break;
        }
        // The block of capitals is centred vertically in the rectangle.
        const float block = (tex->capHeight + (tex->lines - 1) * tex->lineSkip) * scale.y;
        const float baseline = r.center().y - block * 0.5f + tex->capHeight * scale.y;
        float y = baseline - tex->baseline * scale.y;
        if (scale.x == 1.0f && scale.y == 1.0f) {
            // Unscaled text sits on whole pixels, so it stays sharp.
            x = std::round(x);
            y = std::round(y);
        }
        AddTextQuad(*tex, {Vec3(x, y, 0), Vec3(x + tw, y, 0), Vec3(x + tw, y + th, 0), Vec3(x, y + th, 0)},
                    {Vec2(0, 0), Vec2(1, 0), Vec2(1, 1), Vec2(0, 1)}, t.color, t.outline);
    };

    for (GameObject* canvas : canvases) {
        // Depth first in tree order; the scale carried down is that of the element and its
        // ancestors up to the canvas, as its rectangle has it.
        struct Node {
            GameObject* object;
            Vec2 scale;
        };
        const Vec3 canvasScale3 = canvas->transform().localScale();
        std::vector<Node> stack{{canvas, Vec2(std::abs(canvasScale3.x), std::abs(canvasScale3.y))}};
        while (!stack.empty()) {
            Node n = stack.back();
            stack.pop_back();
            GameObject& o = *n.object;
            if (!o.activeSelf()) continue;
            if (&o != canvas && o.GetComponent<UiCanvas>()) continue;  // drawn on its own
            Vec2 scale = n.scale;
            if (&o != canvas) scale *= Vec2(std::abs(o.transform().localScale().x), std::abs(o.transform().localScale().y));
            if (auto* rect = o.GetComponent<UiRect>()) {
                if (!rect->Visible()) continue;
                const ScreenRect r = rect->Rect(w, h);
                auto* image = o.GetComponent<UiImage>();
                if (image && image->enabled()) drawImage(*image, r, scale, o.GetComponent<UiButton>() != nullptr);
                auto* label = o.GetComponent<UiText>();
                if (label && label->enabled()) drawText(*label, r, scale);
            }
            const auto& children = o.transform().children();
            for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back({&(*it)->gameObject(), scale});
        }
    }
    DrawQuads(ortho);
}

GlRenderer::GlRenderer() : impl_(std::make_unique<Impl>()) {}
GlRenderer::~GlRenderer() = default;

std::unique_ptr<GlRenderer> GlRenderer::Create(const std::string& fontPath, int maxMultisamples, std::string* error) {
    std::unique_ptr<GlRenderer> r(new GlRenderer());
    if (!r->impl_->Init(fontPath, std::max(0, maxMultisamples), error)) return nullptr;
    return r;
}

void GlRenderer::Draw(Scene& scene, int width, int height) {
    Impl& m = *impl_;
    width = std::max(width, 1);
    height = std::max(height, 1);
    m.EnsureTargets(width, height);
    m.drawCalls = 0;
    glBindFramebuffer(GL_FRAMEBUFFER, m.msFbo ? m.msFbo : m.fbo);
    glViewport(0, 0, width, height);
    glDepthMask(GL_TRUE);
    glDisable(GL_SCISSOR_TEST);

    m.canvases.clear();
    Camera* camera = scene.mainCamera();
    const Color background = camera ? camera->skyHorizon : Rgb(0xbfefff);
    glClearColor(background.r, background.g, background.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (camera) {
        m.DrawWorld(scene, *camera, width, height);
    } else {
        // No camera: only the UI shows.
        for (GameObject* root : scene.roots()) {
            std::vector<GameObject*> stack{root};
            while (!stack.empty()) {
                GameObject* o = stack.back();
                stack.pop_back();
                if (!o->activeSelf()) continue;
                if (o->GetComponent<UiCanvas>()) {
                    m.canvases.push_back(o);
                    continue;
                }
                const auto& ch = o->transform().children();
                for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back(&(*it)->gameObject());
            }
        }
    }
    m.DrawUi(width, height);

    if (m.msFbo) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m.msFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m.fbo);
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    m.text->EndFrame();
    m.haveFrame = true;
}

int GlRenderer::drawCalls() const { return impl_->drawCalls; }

RenderTally GlRenderer::tally() const {
    const Impl& m = *impl_;
    return {m.text->rasterised(), m.targetsCreated + m.text->pagesCreated()};
}

bool GlRenderer::ReadPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) const {
    const Impl& m = *impl_;
    if (!m.haveFrame) return false;
    width = m.width;
    height = m.height;
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> bottomUp(stride * height);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m.fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    rgba.resize(bottomUp.size());
    for (int y = 0; y < height; ++y)
        std::copy_n(&bottomUp[stride * (height - 1 - y)], stride, &rgba[stride * y]);
    for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return true;
}

}  // namespace pf
