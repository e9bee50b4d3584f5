#pragma once
// Text rasterised with stb_truetype, one image per distinct string and size, cached and
// dropped when unused for a while. The same code serves the desktop and the browser build:
// the font is a file read once into memory.
//
// The images share a few large textures (pages): a string is packed onto a shelf of a page
// when first asked for and stays there while it is used, so a frame whose text does not
// change rasterises nothing, and one whose text changes (a counting number) creates no GL
// object, and the renderer draws every label of a page in one call. A page whose strings
// have all gone is packed again from empty; while every page is full, the page used least
// recently is emptied (its strings are rasterised again when next asked for). A string too
// large for a page gets a texture of its own.
//
// An image holds two coverage channels: red is the glyphs, green the glyphs grown by the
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
        GLuint id = 0;   // the page it is on
        float u0 = 0.0f, v0 = 0.0f, u1 = 0.0f, v1 = 0.0f;  // its rectangle on the page, v0 its top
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

    // The image of `text` (UTF-8; '\n' separates lines, aligned by `align`) with capitals
    // `capPixels` tall and an outline `outlinePixels` wide (0: none); null for empty text.
    // What it returns stays valid until EndFrame.
    const Texture* Get(const std::string& text, int capPixels, int outlinePixels, UiText::Align align);
    // Once per frame: drops images not used for a while.
    void EndFrame();

    // Strings rasterised and pages created since start-up (what the cache saves shows here).
    long rasterised() const { return rasterised_; }
    long pagesCreated() const { return pagesCreated_; }
    int pages() const { return static_cast<int>(pages_.size()); }

    struct Font;

private:
    GlText();

    struct Page;
    struct Entry {
        Texture texture;
        Page* page = nullptr;  // null: nothing to draw
        long lastUsed = 0;
    };
    using Key = std::tuple<std::string, int, int, int>;

    // Finds room for an image of w x h texels (its clear border included); null and
    // nothing changed when no page can take it.
    Page* Place(int w, int h, int& x, int& y);
    Page* NewPage(int w, int h, bool own);
    void Empty(Page& page);  // drops its strings and packs it from empty again

    std::unique_ptr<Font> font_;
    long frame_ = 0;
    long rasterised_ = 0, pagesCreated_ = 0;
    std::map<Key, Entry> textures_;
    std::vector<std::unique_ptr<Page>> pages_;
};

}  // namespace pf
