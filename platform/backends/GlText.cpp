#include "platform/backends/GlText.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <limits>

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>

namespace pf {

struct GlText::Font {
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    int ascent = 0, descent = 0, lineGap = 0;  // font units; descent is negative
    int capUnits = 0;                          // height of a capital H, font units
};

namespace {

// Unused textures live this many frames; the cache is swept every kSweepFrames.
constexpr long kKeepFrames = 180;
constexpr long kSweepFrames = 60;

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        std::size_t nl = text.find('\n', start);
        lines.push_back(text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return lines;
}

// The code points of UTF-8 text; a malformed byte stands for itself (Latin-1), so no input
// is lost or read past its end.
std::vector<int> CodePoints(const std::string& s) {
    std::vector<int> out;
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xe ? 3 : (c >> 3) == 0x1e ? 4 : 0;
        bool ok = len > 0 && i + len <= s.size();
        int cp = len == 1 ? c : len == 2 ? (c & 0x1f) : len == 3 ? (c & 0x0f) : (c & 0x07);
        for (int k = 1; ok && k < len; ++k) {
            const unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xc0) != 0x80) ok = false;
            cp = (cp << 6) | (cc & 0x3f);
        }
        if (!ok) {
            out.push_back(c);
            ++i;
        } else {
            out.push_back(cp);
            i += len;
        }
    }
    return out;
}

// Sizes of one size of the font, in pixels.
struct Metrics {
    float scale = 0.0f;  // pixels per font unit
    int ascent = 0;      // baseline below the top of a line's box
    int height = 0;      // a line's box
    int lineSkip = 0;    // baseline to baseline
};

Metrics MetricsFor(const GlText::Font& f, int capPixels) {
    Metrics m;
    m.scale = static_cast<float>(capPixels) / static_cast<float>(f.capUnits);
    m.ascent = static_cast<int>(std::ceil(f.ascent * m.scale));
    m.height = m.ascent + static_cast<int>(std::ceil(-f.descent * m.scale));
    m.lineSkip = static_cast<int>(std::lround((f.ascent - f.descent + f.lineGap) * m.scale));
    return m;
}

// One line's glyph coverage, `width` x the line box's height, the pen starting at x = 0.
struct LineInk {
    std::vector<std::uint8_t> coverage;
    int width = 0;
};

LineInk RenderLine(const GlText::Font& f, const Metrics& m, const std::string& line) {
    LineInk ink;
    struct Glyph {
        int index;
        int left, top, w, h;  // pixel box, top relative to the baseline
        float shift;          // sub-pixel position of the pen
    };
    std::vector<Glyph> glyphs;
    float pen = 0.0f;
    int minLeft = 0, maxRight = 0, previous = 0;
    for (int cp : CodePoints(line)) {
        const int g = stbtt_FindGlyphIndex(&f.info, cp);
        if (previous) pen += m.scale * static_cast<float>(stbtt_GetGlyphKernAdvance(&f.info, previous, g));
        previous = g;
        int advance = 0, bearing = 0;
        stbtt_GetGlyphHMetrics(&f.info, g, &advance, &bearing);
        const float whole = std::floor(pen);
        const float shift = pen - whole;
        int x0, y0, x1, y1;
        stbtt_GetGlyphBitmapBoxSubpixel(&f.info, g, m.scale, m.scale, shift, 0.0f, &x0, &y0, &x1, &y1);
        if (x1 > x0 && y1 > y0) {
            const int left = static_cast<int>(whole) + x0;
            glyphs.push_back({g, left, y0, x1 - x0, y1 - y0, shift});
            minLeft = std::min(minLeft, left);
            maxRight = std::max(maxRight, left + x1 - x0);
        }
        pen += m.scale * static_cast<float>(advance);
    }
    const int origin = -minLeft;  // a glyph hanging left of the pen's start shifts the line right
    ink.width = std::max(static_cast<int>(std::ceil(pen)), maxRight) + origin;
    if (glyphs.empty() || ink.width <= 0) {
        ink.width = std::max(ink.width, 0);
        return ink;
    }
    ink.coverage.assign(static_cast<std::size_t>(ink.width) * m.height, 0);
    std::vector<unsigned char> bitmap;
    for (const Glyph& g : glyphs) {
        bitmap.assign(static_cast<std::size_t>(g.w) * g.h, 0);
        stbtt_MakeGlyphBitmapSubpixel(&f.info, bitmap.data(), g.w, g.h, g.w, m.scale, m.scale, g.shift, 0.0f, g.index);
        for (int y = 0; y < g.h; ++y) {
            const int ty = m.ascent + g.top + y;
            if (ty < 0 || ty >= m.height) continue;
            for (int x = 0; x < g.w; ++x) {
                const int tx = origin + g.left + x;
                if (tx < 0 || tx >= ink.width) continue;
                // Touching glyphs add up, so their joins stay solid.
                std::uint8_t& dst = ink.coverage[static_cast<std::size_t>(ty) * ink.width + tx];
                dst = static_cast<std::uint8_t>(std::min(255, dst + bitmap[static_cast<std::size_t>(y) * g.w + x]));
            }
        }
    }
    return ink;
}

// Squared distances along one row or column (Felzenszwalb and Huttenlocher's lower
// envelope of parabolas): d[q] = min over p of (q - p)^2 + f[p].
void DistanceLine(const std::vector<float>& f, int n, std::vector<float>& d, std::vector<int>& v,
                  std::vector<float>& z) {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    auto meet = [&](int q, int p) {
        return ((f[q] + static_cast<float>(q) * q) - (f[p] + static_cast<float>(p) * p)) / (2.0f * (q - p));
    };
    int k = 0;
    v[0] = 0;
    z[0] = -kInf;
    z[1] = kInf;
    for (int q = 1; q < n; ++q) {
        float s = meet(q, v[k]);
        while (s <= z[k]) s = meet(q, v[--k]);
        ++k;
        v[k] = q;
        z[k] = s;
        z[k + 1] = kInf;
    }
    k = 0;
    for (int q = 0; q < n; ++q) {
        while (z[k + 1] < q) ++k;
        const float dq = static_cast<float>(q - v[k]);
        d[q] = dq * dq + f[v[k]];
    }
}

// The outline channel from the glyph channel: every pixel within `radius` of the glyphs'
// edge is covered, with a one-pixel soft rim. Distances are to the nearest pixel at least
// half covered.
void GrowOutline(std::vector<std::uint8_t>& pixels, int width, int height, int radius) {
    constexpr float kFar = 1e20f;
    const int n = std::max(width, height);
    std::vector<float> dist(static_cast<std::size_t>(width) * height);
    std::vector<float> f(n + 1), d(n + 1), z(n + 2);
    std::vector<int> v(n + 1);
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y) f[y] = pixels[(static_cast<std::size_t>(y) * width + x) * 2] >= 128 ? 0.0f : kFar;
        DistanceLine(f, height, d, v, z);
        for (int y = 0; y < height; ++y) dist[static_cast<std::size_t>(y) * width + x] = d[y];
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) f[x] = dist[static_cast<std::size_t>(y) * width + x];
        DistanceLine(f, width, d, v, z);
        for (int x = 0; x < width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * width + x;
            // The glyph's edge lies about half a pixel beyond the nearest covered centre.
            const float k = std::clamp(static_cast<float>(radius) + 1.0f - std::sqrt(d[x]), 0.0f, 1.0f);
            std::uint8_t& g = pixels[i * 2 + 1];
            g = std::max({g, pixels[i * 2], static_cast<std::uint8_t>(std::lround(k * 255.0f))});
        }
    }
}

}  // namespace

GlText::GlText() : font_(std::make_unique<Font>()) {}

std::unique_ptr<GlText> GlText::Create(const std::string& fontPath, std::string* error) {
    std::unique_ptr<GlText> text(new GlText());
    Font& f = *text->font_;
    std::ifstream in(fontPath, std::ios::binary);
    if (in) f.data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (f.data.empty()) {
        if (error) *error = "cannot read font " + fontPath;
        return nullptr;
    }
    const int offset = stbtt_GetFontOffsetForIndex(f.data.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&f.info, f.data.data(), offset)) {
        if (error) *error = "not a TrueType font: " + fontPath;
        return nullptr;
    }
    stbtt_GetFontVMetrics(&f.info, &f.ascent, &f.descent, &f.lineGap);
    int x0, y0, x1, y1;
    if (!stbtt_GetCodepointBox(&f.info, 'H', &x0, &y0, &x1, &y1) || y1 <= 0) {
        if (error) *error = "font has no capital H: " + fontPath;
        return nullptr;
    }
    f.capUnits = y1;
    return text;
}

GlText::~GlText() {
    for (auto& [key, e] : textures_) glDeleteTextures(1, &e.texture.id);
}

const GlText::Texture* GlText::Get(const std::string& text, int capPixels, int outlinePixels, UiText::Align align) {
    if (text.empty() || capPixels <= 0) return nullptr;
    outlinePixels = std::max(0, outlinePixels);
    const bool multiLine = text.find('\n') != std::string::npos;
    // Alignment only changes the texture of several lines.
    auto key = std::make_tuple(text, capPixels, outlinePixels, multiLine ? static_cast<int>(align) : 0);
    auto it = textures_.find(key);
    if (it != textures_.end()) {
        it->second.lastUsed = frame_;
        return it->second.texture.id ? &it->second.texture : nullptr;
    }

    Entry entry;
    entry.lastUsed = frame_;
    const Metrics m = MetricsFor(*font_, capPixels);
    const std::vector<std::string> lines = SplitLines(text);
    const int o = outlinePixels;
    std::vector<LineInk> rendered;
    int width = 0;
    bool anyInk = false;
    for (const std::string& line : lines) {
        rendered.push_back(RenderLine(*font_, m, line));
        width = std::max(width, rendered.back().width + 2 * o);
        anyInk = anyInk || !rendered.back().coverage.empty();
    }
    const int height = static_cast<int>(lines.size() - 1) * m.lineSkip + m.height + 2 * o;
    if (!anyInk || width <= 0 || height <= 0) {
        // Remember that there is nothing to draw, so the same text is not retried every frame.
        textures_.emplace(key, entry);
        return nullptr;
    }

    // Red: glyphs; green: glyphs and outline.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 2, 0);
    for (std::size_t i = 0; i < rendered.size(); ++i) {
        const LineInk& l = rendered[i];
        const int lineWidth = l.width + 2 * o;
        int x = 0;
        if (align == UiText::Align::Center) x = (width - lineWidth) / 2;
        else if (align == UiText::Align::Right) x = width - lineWidth;
        const int y = static_cast<int>(i) * m.lineSkip + o;
        for (int row = 0; row < m.height && !l.coverage.empty(); ++row)
            for (int col = 0; col < l.width; ++col) {
                const std::uint8_t v = l.coverage[static_cast<std::size_t>(row) * l.width + col];
                const std::size_t at = (static_cast<std::size_t>(y + row) * width + x + o + col) * 2;
                pixels[at] = std::max(pixels[at], v);
                pixels[at + 1] = std::max(pixels[at + 1], v);
            }
    }
    if (o > 0) GrowOutline(pixels, width, height, o);

    Texture& t = entry.texture;
    glGenTextures(1, &t.id);
    glBindTexture(GL_TEXTURE_2D, t.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RG8, width, height, 0, GL_RG, GL_UNSIGNED_BYTE, pixels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    t.width = width;
    t.height = height;
    t.baseline = static_cast<float>(o + m.ascent);
    t.capHeight = static_cast<float>(capPixels);
    t.lineSkip = static_cast<float>(m.lineSkip);
    t.lines = static_cast<int>(lines.size());
    it = textures_.emplace(key, std::move(entry)).first;
    return &it->second.texture;
}

void GlText::EndFrame() {
    ++frame_;
    if (frame_ % kSweepFrames != 0) return;
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (frame_ - it->second.lastUsed > kKeepFrames) {
            if (it->second.texture.id) glDeleteTextures(1, &it->second.texture.id);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace pf
