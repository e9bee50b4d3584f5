#include "platform/backends/GlText.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace pf {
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

// Renders one line in white and returns its alpha coverage (width x height), or empty.
bool Coverage(TTF_Font* font, const std::string& line, std::vector<std::uint8_t>& out, int& w, int& h) {
    w = h = 0;
    out.clear();
    if (line.empty()) return false;
    SDL_Surface* s = TTF_RenderUTF8_Blended(font, line.c_str(), SDL_Color{255, 255, 255, 255});
    if (!s) return false;
    SDL_Surface* conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    if (!conv) return false;
    w = conv->w;
    h = conv->h;
    out.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    SDL_LockSurface(conv);
    for (int y = 0; y < h; ++y) {
        const auto* row = static_cast<const std::uint8_t*>(conv->pixels) + static_cast<std::ptrdiff_t>(y) * conv->pitch;
        for (int x = 0; x < w; ++x) out[static_cast<std::size_t>(y) * w + x] = row[x * 4 + 3];
    }
    SDL_UnlockSurface(conv);
    SDL_FreeSurface(conv);
    return true;
}

}  // namespace

std::unique_ptr<GlText> GlText::Create(const std::string& fontPath, std::string* error) {
    std::unique_ptr<GlText> text(new GlText());
    if (TTF_Init() != 0) {
        if (error) *error = std::string("SDL2_ttf: ") + TTF_GetError();
        return nullptr;
    }
    text->ttfStarted_ = true;
    text->path_ = fontPath;
    // Measure the cap height of a large size once, to pick point sizes by cap height.
    TTF_Font* probe = TTF_OpenFont(fontPath.c_str(), 200);
    if (!probe) {
        if (error) *error = "cannot open font " + fontPath + ": " + TTF_GetError();
        return nullptr;
    }
    int minx, maxx, miny, maxy, advance;
    if (TTF_GlyphMetrics32(probe, 'H', &minx, &maxx, &miny, &maxy, &advance) == 0 && maxy > 0)
        text->capPerPoint_ = static_cast<float>(maxy) / 200.0f;
    TTF_CloseFont(probe);
    return text;
}

GlText::~GlText() {
    for (auto& [key, e] : textures_) glDeleteTextures(1, &e.texture.id);
    for (auto& [key, f] : fonts_) TTF_CloseFont(f.font);
    if (ttfStarted_) TTF_Quit();
}

TTF_Font* GlText::Font(int pointSize, int outline) {
    auto key = std::make_pair(pointSize, outline);
    auto it = fonts_.find(key);
    if (it == fonts_.end()) {
        TTF_Font* f = TTF_OpenFont(path_.c_str(), pointSize);
        if (!f) return nullptr;
        TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
        if (outline > 0) TTF_SetFontOutline(f, outline);
        it = fonts_.emplace(key, FontEntry{f, frame_}).first;
    }
    it->second.lastUsed = frame_;
    return it->second.font;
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

    const int points = std::max(1, static_cast<int>(std::lround(capPixels / capPerPoint_)));
    TTF_Font* fill = Font(points, 0);
    TTF_Font* stroke = outlinePixels > 0 ? Font(points, outlinePixels) : nullptr;
    Entry entry;
    entry.lastUsed = frame_;
    if (!fill) {
        // Remember the failure so the same text is not retried every frame.
        textures_.emplace(key, entry);
        return nullptr;
    }

    const std::vector<std::string> lines = SplitLines(text);
    const int o = outlinePixels;
    const int lineSkip = TTF_FontLineSkip(fill);
    const int fontHeight = TTF_FontHeight(fill);
    struct Line {
        std::vector<std::uint8_t> fill, stroke;
        int fw = 0, fh = 0, sw = 0, sh = 0;
    };
    std::vector<Line> rendered(lines.size());
    int width = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        Line& l = rendered[i];
        Coverage(fill, lines[i], l.fill, l.fw, l.fh);
        if (stroke) Coverage(stroke, lines[i], l.stroke, l.sw, l.sh);
        width = std::max({width, l.fw + 2 * o, l.sw});
    }
    const int height = static_cast<int>(lines.size() - 1) * lineSkip + fontHeight + 2 * o;
    if (width <= 0 || height <= 0) {
        textures_.emplace(key, entry);
        return nullptr;
    }

    // Red: glyphs; green: glyphs and outline.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 2, 0);
    auto put = [&](const std::vector<std::uint8_t>& cov, int cw, int ch, int ox, int oy, int channel) {
        for (int y = 0; y < ch; ++y) {
            int ty = oy + y;
            if (ty < 0 || ty >= height) continue;
            for (int x = 0; x < cw; ++x) {
                int tx = ox + x;
                if (tx < 0 || tx >= width) continue;
                std::uint8_t v = cov[static_cast<std::size_t>(y) * cw + x];
                std::uint8_t& dst = pixels[(static_cast<std::size_t>(ty) * width + tx) * 2 + channel];
                dst = std::max(dst, v);
            }
        }
    };
    for (std::size_t i = 0; i < rendered.size(); ++i) {
        const Line& l = rendered[i];
        const int lineWidth = std::max(l.fw + 2 * o, l.sw);
        int x = 0;
        if (align == UiText::Align::Center) x = (width - lineWidth) / 2;
        else if (align == UiText::Align::Right) x = width - lineWidth;
        const int y = static_cast<int>(i) * lineSkip;
        if (!l.stroke.empty()) put(l.stroke, l.sw, l.sh, x, y, 1);
        if (!l.fill.empty()) {
            put(l.fill, l.fw, l.fh, x + o, y + o, 0);
            put(l.fill, l.fw, l.fh, x + o, y + o, 1);
        }
    }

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
    t.baseline = static_cast<float>(o + TTF_FontAscent(fill));
    t.capHeight = static_cast<float>(points) * capPerPoint_;
    t.lineSkip = static_cast<float>(lineSkip);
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
    for (auto it = fonts_.begin(); it != fonts_.end();) {
        if (frame_ - it->second.lastUsed > kKeepFrames) {
            TTF_CloseFont(it->second.font);
            it = fonts_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace pf
