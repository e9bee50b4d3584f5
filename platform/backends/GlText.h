#pragma once
// Text rasterised with stb_truetype into small GL textures, one per distinct string and
// size, cached and dropped when unused for a while. The same code serves the desktop and
// the browser build: the font is a file read once into memory.
//
// A texture holds two coverage channels: red is the glyphs, green the glyphs grown by the
// outline. The shader mixes the fill and outline colours from them, so colour changes
// (tweens, fades) never re-rasterise. Sizes are cap heights in pixels: the font is scaled
// so a capital H is exactly that tall.

#include "platform/backends/GlApi.h"

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "platform/Ui.h"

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

    // Reads the font file; null with `error` set when it cannot be read or is not a
    // TrueType font. Needs the GL context current.
    static std::unique_ptr<GlText> Create(const std::string& fontPath, std::string* error);
    ~GlText();
    GlText(const GlText&) = delete;
    GlText& operator=(const GlText&) = delete;

    // The texture of `text` (UTF-8; '\n' separates lines, aligned by `align`) with capitals
    // `capPixels` tall and an outline `outlinePixels` wide (0: none); null for empty text.
    const Texture* Get(const std::string& text, int capPixels, int outlinePixels, UiText::Align align);
    // Once per frame: drops textures not used for a while.
    void EndFrame();

    struct Font;

private:
    GlText();

    struct Entry {
        Texture texture;
        long lastUsed = 0;
    };
    std::unique_ptr<Font> font_;
    long frame_ = 0;
    std::map<std::tuple<std::string, int, int, int>, Entry> textures_;
};

}  // namespace pf
