#pragma once
// Text rasterised by SDL2_ttf into small GL textures, one per distinct string and size,
// cached and dropped when unused for a while.
//
// A texture holds two coverage channels: red is the glyphs, green the glyphs grown by the
// outline. The shader mixes the fill and outline colours from them, so colour changes
// (tweens, fades) never re-rasterise. Sizes are cap heights in pixels: the font's point
// size is chosen so a capital letter is that tall.

#include <epoxy/gl.h>

#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "platform/Ui.h"

typedef struct _TTF_Font TTF_Font;

namespace pf {

class GlText {
public:
    struct Texture {
        GLuint id = 0;
        int width = 0;   // pixels
        int height = 0;
        float baseline = 0.0f;  // from the top of the texture to the first line's baseline
        float capHeight = 0.0f; // pixels of a capital letter at this size
        float lineSkip = 0.0f;  // baseline to baseline
        int lines = 1;
    };

    // Opens the font; null with `error` set when SDL2_ttf or the font file fails. Needs the
    // GL context current.
    static std::unique_ptr<GlText> Create(const std::string& fontPath, std::string* error);
    ~GlText();
    GlText(const GlText&) = delete;
    GlText& operator=(const GlText&) = delete;

    // The texture of `text` ('\n' separates lines, aligned by `align`) with capitals
    // `capPixels` tall and an outline `outlinePixels` wide (0: none); null for empty text.
    const Texture* Get(const std::string& text, int capPixels, int outlinePixels, UiText::Align align);
    // Once per frame: drops textures and font sizes not used for a while.
    void EndFrame();

private:
    GlText() = default;
    TTF_Font* Font(int pointSize, int outline);

    struct Entry {
        Texture texture;
        long lastUsed = 0;
    };
    struct FontEntry {
        TTF_Font* font = nullptr;
        long lastUsed = 0;
    };
    std::string path_;
    float capPerPoint_ = 0.729f;  // cap height / point size, measured from the font
    bool ttfStarted_ = false;
    long frame_ = 0;
    std::map<std::tuple<std::string, int, int, int>, Entry> textures_;
    std::map<std::pair<int, int>, FontEntry> fonts_;
};

}  // namespace pf
