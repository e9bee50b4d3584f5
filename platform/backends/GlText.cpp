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

struct GlText::Page {
    GLuint id = 0;
    int width = 0, height = 0;  // texels
    bool own = false;           // holds one image too large for a shared page
    struct Shelf {
        int y, height, x;  // x: where the next image goes
    };
    std::vector<Shelf> shelves;
    int top = 0;        // first row below the shelves
    int live = 0;       // images on it
    long lastUsed = 0;  // the newest frame any of them was asked for
};

namespace {

// Unused images live this many frames; the cache is swept every kSweepFrames.
constexpr long kKeepFrames = 180;
constexpr long kSweepFrames = 60;
// Shared pages: 2048 x 1024 two-channel texels (4 MiB) each, wide enough for a title
// across a phone's screen; at most kMaxPages of them before the least recently used is
// emptied for new strings.
constexpr int kPageWidth = 2048, kPageHeight = 1024;
constexpr std::size_t kMaxPages = 3;
// Each image keeps a clear border this wide on its page, so filtering at its edges never
// reads a neighbour.
constexpr int kBorder = 1;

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
    for (const auto& page : pages_) glDeleteTextures(1, &page->id);
}

GlText::Page* GlText::NewPage(int w, int h, bool own) {
    auto page = std::make_unique<Page>();
    page->width = w;
    page->height = h;
    page->own = own;
    // Cleared once, so that every image's border reads as no coverage.
    const std::vector<std::uint8_t> clear(static_cast<std::size_t>(w) * h * 2, 0);
    glGenTextures(1, &page->id);
    glBindTexture(GL_TEXTURE_2D, page->id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RG8, w, h, 0, GL_RG, GL_UNSIGNED_BYTE, clear.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    ++pagesCreated_;
    pages_.push_back(std::move(page));
    return pages_.back().get();
}

GlText::Page* GlText::Place(int w, int h, int& x, int& y) {
    for (const auto& p : pages_) {
        Page& page = *p;
        if (page.own || w > page.width) continue;
        // A shelf as tall as the image or a little taller; else a new shelf below the others.
        for (Page::Shelf& shelf : page.shelves)
            if (h <= shelf.height && shelf.height <= h + h / 2 + 2 && shelf.x + w <= page.width) {
                x = shelf.x;
                y = shelf.y;
                shelf.x += w;
                return &page;
            }
        if (page.top + h <= page.height) {
            page.shelves.push_back({page.top, h, w});
            x = 0;
            y = page.top;
            page.top += h;
            return &page;
        }
    }
    return nullptr;
}

void GlText::Empty(Page& page) {
    for (auto it = textures_.begin(); it != textures_.end();)
        it = it->second.page == &page ? textures_.erase(it) : std::next(it);
    page.shelves.clear();
    page.top = 0;
    page.live = 0;
}

const GlText::Texture* GlText::Get(const std::string& text, int capPixels, int outlinePixels, UiText::Align align) {
    if (text.empty() || capPixels <= 0) return nullptr;
    outlinePixels = std::max(0, outlinePixels);
    const bool multiLine = text.find('\n') != std::string::npos;
    // Alignment only changes the texture of several lines.
    Key key = std::make_tuple(text, capPixels, outlinePixels, multiLine ? static_cast<int>(align) : 0);
    auto it = textures_.find(key);
    if (it != textures_.end()) {
        it->second.lastUsed = frame_;
        if (!it->second.page) return nullptr;
        it->second.page->lastUsed = frame_;
        return &it->second.texture;
    }
    ++rasterised_;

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

    // Red: glyphs; green: glyphs and outline; a clear border around them.
    const int pw = width + 2 * kBorder, ph = height + 2 * kBorder;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(pw) * ph * 2, 0);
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
                const std::size_t at =
                    (static_cast<std::size_t>(kBorder + y + row) * pw + kBorder + x + o + col) * 2;
                pixels[at] = std::max(pixels[at], v);
                pixels[at + 1] = std::max(pixels[at + 1], v);
            }
    }
    if (o > 0) GrowOutline(pixels, pw, ph, o);

    int px = 0, py = 0;
    Page* page = nullptr;
    if (pw > kPageWidth || ph > kPageHeight) {
        page = NewPage(pw, ph, true);
        page->top = ph;
    } else {
        page = Place(pw, ph, px, py);
        const auto shared = std::count_if(pages_.begin(), pages_.end(), [](const auto& p) { return !p->own; });
        if (!page && static_cast<std::size_t>(shared) >= kMaxPages) {
            // Every page is full: empty the one used least recently, unless this frame has
            // drawn from it (what Get returned must stay valid until EndFrame).
            Page* oldest = nullptr;
            for (const auto& p : pages_)
                if (!p->own && p->lastUsed < frame_ && (!oldest || p->lastUsed < oldest->lastUsed)) oldest = p.get();
            if (oldest) {
                Empty(*oldest);
                page = Place(pw, ph, px, py);
            }
        }
        if (!page) {
            NewPage(kPageWidth, kPageHeight, false);
            page = Place(pw, ph, px, py);
        }
    }
    glBindTexture(GL_TEXTURE_2D, page->id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, px, py, pw, ph, GL_RG, GL_UNSIGNED_BYTE, pixels.data());
    ++page->live;
    page->lastUsed = frame_;

    entry.page = page;
    Texture& t = entry.texture;
    t.id = page->id;
    t.u0 = static_cast<float>(px + kBorder) / static_cast<float>(page->width);
    t.u1 = static_cast<float>(px + kBorder + width) / static_cast<float>(page->width);
    t.v0 = static_cast<float>(py + kBorder) / static_cast<float>(page->height);
    t.v1 = static_cast<float>(py + kBorder + height) / static_cast<float>(page->height);
    t.width = width;
    t.height = height;
    t.baseline = static_cast<float>(o + m.ascent);
    t.capHeight = static_cast<float>(capPixels);
    t.lineSkip = static_cast<float>(m.lineSkip);
    t.lines = static_cast<int>(lines.size());
    it = textures_.emplace(std::move(key), std::move(entry)).first;
    return &it->second.texture;
}

void GlText::EndFrame() {
    ++frame_;
    if (frame_ % kSweepFrames != 0) return;
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (frame_ - it->second.lastUsed > kKeepFrames) {
            if (it->second.page) --it->second.page->live;
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
    // Pages left empty are packed from empty again, kept for the strings to come; a text's
    // own page goes, and so does a shared one made beyond kMaxPages while every page was
    // in use.
    std::size_t shared = 0;
    for (auto it = pages_.begin(); it != pages_.end();) {
        Page& page = **it;
        if (page.live == 0 && (page.own || shared >= kMaxPages)) {
            glDeleteTextures(1, &page.id);
            it = pages_.erase(it);
            continue;
        }
        if (page.live == 0) {
            page.shelves.clear();
            page.top = 0;
        }
        if (!page.own) ++shared;
        ++it;
    }
}

}  // namespace pf
