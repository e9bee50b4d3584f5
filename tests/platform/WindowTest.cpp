// The desktop window and its renderer, checked through screenshots read back from PNG and
// through input events fed to the window's event queue. Needs a display (Xvfb in the test
// script); without one the tests skip.

#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

#include "platform/GameObject.h"
#include "platform/PngWriter.h"
#include "platform/Render.h"
#include "platform/Scene.h"
#include "platform/Ui.h"
#include "platform/Window.h"

namespace {

namespace fs = std::filesystem;
using pf::Color;
using pf::Vec2;
using pf::Vec3;

struct Pixel {
    int r, g, b;
};

int Distance(const Pixel& p, const Color& c) {
    return std::max({std::abs(p.r - static_cast<int>(c.r * 255.0f + 0.5f)),
                     std::abs(p.g - static_cast<int>(c.g * 255.0f + 0.5f)),
                     std::abs(p.b - static_cast<int>(c.b * 255.0f + 0.5f))});
}

struct Shot {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;

    Pixel At(int x, int y) const {
        x = std::clamp(x, 0, width - 1);
        y = std::clamp(y, 0, height - 1);
        const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
        return {p[0], p[1], p[2]};
    }
    Pixel At(const Vec2& p) const { return At(static_cast<int>(p.x), static_cast<int>(p.y)); }

    // Pixels in [x0, x1) x [y0, y1) for which `match` holds.
    template <class F>
    int Count(int x0, int y0, int x1, int y1, F match) const {
        int n = 0;
        for (int y = std::max(0, y0); y < std::min(height, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(width, x1); ++x) n += match(At(x, y)) ? 1 : 0;
        return n;
    }
    template <class F>
    int CountAll(F match) const {
        return Count(0, 0, width, height, match);
    }
    // Bounding box (min x, min y, max x, max y) of the matching pixels; empty: min > max.
    template <class F>
    std::array<int, 4> Bounds(F match) const {
        std::array<int, 4> b{width, height, -1, -1};
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (match(At(x, y))) b = {std::min(b[0], x), std::min(b[1], y), std::max(b[2], x), std::max(b[3], y)};
        return b;
    }
};

bool IsWhite(const Pixel& p) { return p.r > 225 && p.g > 225 && p.b > 225; }
bool IsDark(const Pixel& p) { return p.r < 70 && p.g < 70 && p.b < 70; }
auto Near(const Color& c, int tolerance = 10) {
    return [c, tolerance](const Pixel& p) { return Distance(p, c) <= tolerance; };
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        window_ = pf::Window::Open(540, 960, "Armory Run test", &error);
        if (!window_) {
            // Without a display there is nothing to open; with one, failing to open is a fault.
            const char* x11 = std::getenv("DISPLAY");
            const char* wayland = std::getenv("WAYLAND_DISPLAY");
            if ((!x11 || !*x11) && (!wayland || !*wayland))
                GTEST_SKIP() << "no display to open a window on (run under Xvfb: scripts/test does)";
            FAIL() << "cannot open the window: " << error;
        }
        dir_ = fs::temp_directory_path() / ("armory-window-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        window_.reset();
        if (!dir_.empty() && !std::getenv("ARMORY_KEEP_SHOTS")) fs::remove_all(dir_);
    }

    // Renders the scene, writes the frame as a PNG and reads it back.
    Shot Render(pf::Scene& scene, const std::string& name) {
        pf::InputState input;
        window_->PollEvents(input);
        window_->Render(scene);
        const std::string path = (dir_ / (name + ".png")).string();
        std::string error;
        EXPECT_TRUE(window_->SaveScreenshot(path, &error)) << error;
        Shot shot;
        EXPECT_TRUE(pf::ReadPng(path, &shot.width, &shot.height, &shot.rgba, &error)) << error;
        EXPECT_EQ(shot.width, window_->width());
        EXPECT_EQ(shot.height, window_->height());
        return shot;
    }

    static pf::GameObject& AddBox(pf::Scene& scene, const std::string& name, const Vec3& position, const Vec3& size,
                                  const Color& color, bool unlit = false, pf::Mesh mesh = pf::Mesh::Box) {
        pf::GameObject& o = scene.CreateObject(name);
        o.transform().SetPosition(position);
        auto& r = o.AddComponent<pf::MeshRenderer>();
        r.mesh = mesh;
        r.meshScale = size;
        r.SetMaterial(pf::MakeMaterial(color));
        r.material().unlit = unlit;
        return o;
    }

    // The run camera: 6 up, 8 back, looking 25 degrees down along +z.
    static pf::Camera& AddCamera(pf::Scene& scene, const Vec3& position = {0, 6, -8}, const Vec3& euler = {25, 0, 0}) {
        pf::GameObject& o = scene.CreateObject("Camera");
        o.transform().SetPosition(position);
        o.transform().SetEulerAngles(euler);
        auto& camera = o.AddComponent<pf::Camera>();
        scene.SetMainCamera(&camera);
        return camera;
    }

    static pf::GameObject& AddUi(pf::Scene& scene, const std::string& name, pf::Transform* parent, Vec2 anchor,
                                 Vec2 pivot, Vec2 offset, Vec2 size) {
        pf::GameObject& o = scene.CreateObject(name, parent);
        auto& rect = o.AddComponent<pf::UiRect>();
        rect.anchorMin = rect.anchorMax = anchor;
        rect.pivot = pivot;
        rect.offset = offset;
        rect.size = size;
        return o;
    }

    std::unique_ptr<pf::Window> window_;
    fs::path dir_;
};

const Color kRed = pf::Rgb(0xe8484a);
const Color kGreen = pf::Rgb(0x3ccf6e);
const Color kButton = pf::Rgb(0xff9f1c);
// Colours nothing visible in the scenes below uses.
const Color kHiddenColors[] = {pf::Rgb(0xff00ff), pf::Rgb(0xffff00), pf::Rgb(0x00ffff), pf::Rgb(0x8000ff),
                               pf::Rgb(0xff8000)};

TEST_F(WindowTest, DrawsTheWorldAndTheUiWhereTheyBelong) {
    pf::Scene scene;
    pf::Camera& camera = AddCamera(scene);
    AddBox(scene, "Track", {0, -0.1f, 25}, {8, 0.2f, 60}, pf::Rgb(0x9c958c));
    pf::GameObject& box = AddBox(scene, "Box", {2, 0.5f, 2}, {1, 1, 1}, kRed);
    pf::GameObject& gate = AddBox(scene, "Gate", {-2, 1.2f, 5}, {2.4f, 2.4f, 0.1f}, pf::Rgb(0x3ccf6e, 0.6f), true);
    pf::GameObject& label = scene.CreateObject("GateText");
    label.transform().SetPosition({-2, 1.2f, 4.9f});
    auto& text = label.AddComponent<pf::TextLabel>();
    text.text = "+10";
    text.height = 0.5f;
    // A bright box far down the track, deep in the fog.
    AddBox(scene, "Far", {0, 3, 135}, {6, 6, 1}, kRed);
    // A long wall off to the right: its middle is far outside the view, its end is in it.
    const Color wallColor = pf::Rgb(0x7e57c2);
    AddBox(scene, "Wall", {31.5f, 0.5f, 12}, {55, 1, 0.6f}, wallColor, true);

    // What must not show, each in its own colour: an inactive object, a disabled renderer,
    // a zero scale, and (below) a UI image scaled to zero and one under an inactive parent.
    AddBox(scene, "Inactive", {0, 0.5f, 3}, {1, 1, 1}, kHiddenColors[0], true).SetActive(false);
    AddBox(scene, "Disabled", {-1, 0.5f, 2}, {1, 1, 1}, kHiddenColors[1], true)
        .GetComponent<pf::MeshRenderer>()
        ->SetEnabled(false);
    AddBox(scene, "Flat", {1, 0.5f, 1}, {1, 1, 1}, kHiddenColors[2], true).transform().SetLocalScale({1, 0, 1});

    pf::GameObject& canvas = scene.CreateObject("Canvas");
    canvas.AddComponent<pf::UiCanvas>();
    pf::GameObject& button =
        AddUi(scene, "BattleButton", &canvas.transform(), {0.5f, 1.0f}, {0.5f, 1.0f}, {0, -140}, {720, 230});
    auto& image = button.AddComponent<pf::UiImage>();
    image.color = kButton;
    image.cornerRadius = 60;
    button.AddComponent<pf::UiButton>();
    pf::GameObject& caption = AddUi(scene, "Caption", &button.transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {720, 230});
    auto& captionText = caption.AddComponent<pf::UiText>();
    captionText.text = "BATTLE";
    captionText.fontSize = 80;
    pf::GameObject& level = AddUi(scene, "LevelText", &canvas.transform(), {0.5f, 0.0f}, {0.5f, 0.0f}, {0, 200}, {800, 120});
    auto& levelText = level.AddComponent<pf::UiText>();
    levelText.text = "Level 1";
    levelText.fontSize = 70;
    levelText.outline = pf::Rgb(0x1a1a20);
    pf::GameObject& hidden = AddUi(scene, "Hidden", &canvas.transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 400});
    hidden.AddComponent<pf::UiImage>().color = kHiddenColors[3];
    hidden.transform().SetLocalScale({0, 0, 0});
    pf::GameObject& off = AddUi(scene, "Off", &canvas.transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 400});
    off.SetActive(false);
    AddUi(scene, "UnderOff", &off.transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 300})
        .AddComponent<pf::UiImage>()
        .color = kHiddenColors[4];

    const Vec3 boxBefore = box.transform().position();
    const Shot shot = Render(scene, "world");
    const int w = shot.width, h = shot.height;
    ASSERT_GT(w, 100);
    EXPECT_EQ(box.transform().position(), boxBefore);

    // Sky: the top colour at the top, lighter towards the horizon.
    const Vec3 horizon = camera.WorldToScreenPoint({0, 6, 10000}, w, h);
    ASSERT_GT(horizon.y, 20.0f);
    EXPECT_LE(Distance(shot.At(w / 2, 1), camera.skyTop), 16);
    EXPECT_LT(shot.At(w / 2, 1).r, shot.At(w / 2, static_cast<int>(horizon.y * 0.5f)).r);
    EXPECT_LT(shot.At(w / 2, static_cast<int>(horizon.y * 0.5f)).r, shot.At(w / 2, static_cast<int>(horizon.y) - 2).r);
    // The far box has faded into the horizon colour.
    const Vec3 far = camera.WorldToScreenPoint({0, 3, 134.4f}, w, h);
    EXPECT_LE(Distance(shot.At(Vec2(far)), camera.skyHorizon), 40);

    // The box at x = +2 is on the right, where the camera's own projection puts it: the
    // picture is not mirrored and agrees with picking.
    auto red = [](const Pixel& p) { return p.r > 150 && p.g < 120 && p.b < 120; };
    EXPECT_GT(shot.Count(w / 2, 0, w, h, red), 300);
    EXPECT_EQ(shot.Count(0, 0, w / 2, h, red), 0);
    const auto redBox = shot.Bounds(red);
    const Vec3 boxOnScreen = camera.WorldToScreenPoint({2, 0.5f, 2}, w, h);
    EXPECT_NEAR((redBox[0] + redBox[2]) * 0.5f, boxOnScreen.x, 12.0f);
    EXPECT_NEAR((redBox[1] + redBox[3]) * 0.5f, boxOnScreen.y, 12.0f);

    // The label: white capitals with a dark outline over the gate, on the left.
    const Vec3 labelOnScreen = camera.WorldToScreenPoint({-2, 1.2f, 4.9f}, w, h);
    ASSERT_LT(labelOnScreen.x, w / 2.0f);
    const int lx = static_cast<int>(labelOnScreen.x), ly = static_cast<int>(labelOnScreen.y);
    EXPECT_GT(shot.Count(lx - 50, ly - 25, lx + 50, ly + 25, IsWhite), 40);
    EXPECT_GT(shot.Count(lx - 50, ly - 25, lx + 50, ly + 25, IsDark), 20);

    // UI: the button's colour fills its rectangle, its corners are rounded, its caption is white.
    const pf::ScreenRect r = button.GetComponent<pf::UiRect>()->Rect(w, h);
    ASSERT_GT(r.size().x, 100.0f);
    EXPECT_LE(Distance(shot.At(Vec2(r.min.x + r.size().x * 0.06f, r.center().y)), kButton), 6);
    EXPECT_GT(Distance(shot.At(Vec2(r.min.x + 1, r.min.y + 1)), kButton), 30);
    const int captionWhite =
        shot.Count(static_cast<int>(r.min.x), static_cast<int>(r.min.y), static_cast<int>(r.max.x), static_cast<int>(r.max.y), IsWhite);
    EXPECT_GT(captionWhite, static_cast<int>(r.size().x * r.size().y * 0.04f));
    const pf::ScreenRect lr = level.GetComponent<pf::UiRect>()->Rect(w, h);
    EXPECT_GT(shot.Count(static_cast<int>(lr.min.x), static_cast<int>(lr.min.y), static_cast<int>(lr.max.x),
                         static_cast<int>(lr.max.y), IsWhite),
              100);
    EXPECT_GT(shot.Count(static_cast<int>(lr.min.x), static_cast<int>(lr.min.y), static_cast<int>(lr.max.x),
                         static_cast<int>(lr.max.y), IsDark),
              50);

    for (const Color& c : kHiddenColors) EXPECT_EQ(shot.CountAll(Near(c)), 0) << "hidden colour drawn";
    EXPECT_GT(shot.Count(w / 2, 0, w, h, Near(wallColor, 4)), 100) << "the wall's end is missing";

    // The gate is see-through: where it stands, the picture is the gate's colour over
    // what lies behind it, at its alpha.
    const Vec3 gateOnScreen = camera.WorldToScreenPoint({-1.1f, 0.35f, 4.95f}, w, h);
    const Pixel through = shot.At(Vec2(gateOnScreen));
    gate.SetActive(false);
    const Pixel behind = Render(scene, "world-without-gate").At(Vec2(gateOnScreen));
    const Color expected = kGreen * 0.6f + Color(behind.r, behind.g, behind.b, 255) / 255.0f * 0.4f;
    EXPECT_LE(Distance(through, expected), 8) << through.r << "," << through.g << "," << through.b;
}

// Icons are drawn as shapes inside their rectangle, not as filled rectangles; text that
// is too wide for its rectangle is set smaller to fit. Without a camera only the UI shows.
TEST_F(WindowTest, IconsAreShapesAndTextFitsItsRectangle) {
    pf::Scene scene;
    pf::GameObject& canvas = scene.CreateObject("Canvas");
    canvas.AddComponent<pf::UiCanvas>();
    const pf::UiImage::Icon icons[] = {pf::UiImage::Icon::Lock,      pf::UiImage::Icon::Coin,
                                       pf::UiImage::Icon::Hand,      pf::UiImage::Icon::ArrowLeft,
                                       pf::UiImage::Icon::ArrowRight, pf::UiImage::Icon::Speaker,
                                       pf::UiImage::Icon::SpeakerOff, pf::UiImage::Icon::Vibrate,
                                       pf::UiImage::Icon::VibrateOff};
    constexpr int kIcons = static_cast<int>(std::size(icons));
    const Color iconColor = pf::Rgb(0xffc107);
    std::vector<pf::GameObject*> placed;
    for (int i = 0; i < kIcons; ++i) {
        // Five to a column: the first column in the middle, the switches' icons to the right.
        const float x = i < 5 ? 0.5f : 0.8f;
        pf::GameObject& o = AddUi(scene, "Icon" + std::to_string(i), &canvas.transform(), {x, 0.0f}, {x, 0.0f},
                                  {0, 150.0f + (i % 5) * 260.0f}, {220, 220});
        auto& image = o.AddComponent<pf::UiImage>();
        image.color = iconColor;
        image.icon = icons[i];
        placed.push_back(&o);
    }
    // A caption far too wide for its narrow box.
    pf::GameObject& box = AddUi(scene, "Narrow", &canvas.transform(), {0.2f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {330, 200});
    auto& caption = box.AddComponent<pf::UiText>();
    caption.text = "INVENTORY";
    caption.fontSize = 60;

    const Shot shot = Render(scene, "icons");
    const Color background = pf::Rgb(0xbfefff);
    std::vector<int> inked;
    for (int i = 0; i < kIcons; ++i) {
        SCOPED_TRACE("icon " + std::to_string(i));
        const pf::ScreenRect r = placed[i]->GetComponent<pf::UiRect>()->Rect(shot.width, shot.height);
        const int x0 = static_cast<int>(r.min.x), y0 = static_cast<int>(r.min.y);
        const int x1 = static_cast<int>(r.max.x), y1 = static_cast<int>(r.max.y);
        const float area = static_cast<float>((x1 - x0) * (y1 - y0));
        const float filled = shot.Count(x0, y0, x1, y1, Near(iconColor, 12)) / area;
        EXPECT_GT(filled, 0.08f);
        EXPECT_LT(filled, 0.8f);
        inked.push_back(shot.Count(x0, y0, x1, y1, Near(iconColor, 12)));
        for (auto [x, y] : {std::pair{x0 + 2, y0 + 2}, {x1 - 3, y0 + 2}, {x0 + 2, y1 - 3}, {x1 - 3, y1 - 3}})
            EXPECT_LE(Distance(shot.At(x, y), background), 4) << "corner " << x << "," << y;
    }
    // A switch's off icon is not its on icon.
    EXPECT_NE(inked[5], inked[6]);
    EXPECT_NE(inked[7], inked[8]);
    const pf::ScreenRect r = box.GetComponent<pf::UiRect>()->Rect(shot.width, shot.height);
    const auto ink = shot.Bounds(IsWhite);
    ASSERT_LE(ink[0], ink[2]) << "the caption is missing";
    EXPECT_GE(ink[0], static_cast<int>(r.min.x));
    EXPECT_LE(ink[2], static_cast<int>(r.max.x));
    EXPECT_GT(ink[2] - ink[0], r.size().x * 0.6f);
}

// A material shared by several renderers shows its changes on all of them, drawing after
// drawing; a renderer's own copy changes that renderer only.
TEST_F(WindowTest, MaterialChangesShowAsTheyAreMade) {
    pf::Scene scene;
    pf::Camera& camera = AddCamera(scene, {0, 1, -6}, {0, 0, 0});
    pf::MaterialPtr shared = pf::MakeMaterial(pf::Rgb(0xe8484a));
    shared->unlit = true;
    std::vector<pf::MeshRenderer*> renderers;
    for (float x : {-1.5f, 1.5f}) {
        pf::GameObject& o = scene.CreateObject("Box");
        o.transform().SetPosition({x, 1, 0});
        auto& r = o.AddComponent<pf::MeshRenderer>();
        r.SetMaterial(shared);
        renderers.push_back(&r);
    }
    auto colorsNow = [&](const std::string& name) {
        const Shot shot = Render(scene, name);
        std::vector<Pixel> out;
        for (float x : {-1.5f, 1.5f}) out.push_back(shot.At(Vec2(camera.WorldToScreenPoint({x, 1, -0.5f}, shot.width, shot.height))));
        return out;
    };
    struct Step {
        const char* what;
        std::function<void()> change;
        Color left, right;
    };
    const Color blue = pf::Rgb(0x2040c0), green = pf::Rgb(0x3ccf6e);
    const Step steps[] = {
        {"as built", [] {}, pf::Rgb(0xe8484a), pf::Rgb(0xe8484a)},
        {"shared colour changed", [&] { shared->color = blue; }, blue, blue},
        {"own copy changed", [&] { renderers[1]->material().color = green; }, blue, green},
        {"shared changed again", [&] { shared->color = pf::Rgb(0xe8484a); }, pf::Rgb(0xe8484a), green},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        const auto px = colorsNow("material");
        EXPECT_LE(Distance(px[0], step.left), 6);
        EXPECT_LE(Distance(px[1], step.right), 6);
    }
}

// Particles show as soft round sprites in their effect's colour; dead ones do not.
TEST_F(WindowTest, ParticlesFadeWithAge) {
    pf::Scene scene;
    AddCamera(scene, {0, 1, -6}, {0, 0, 0});
    pf::GameObject& o = scene.CreateObject("Burst");
    auto& effect = o.AddComponent<pf::ParticleEffect>();
    effect.color = pf::Rgb(0xffd23c);
    effect.size = 0.8f;
    effect.lifetime = 1.0f;
    effect.speed = 0.0f;
    effect.gravity = 0.0f;
    effect.burstCount = 1;
    effect.Play();
    ASSERT_FALSE(effect.particles().empty());
    const Vec3 at = effect.particles().front().position;

    struct Case {
        float age;
        int minYellow, maxYellow;
    };
    const Case cases[] = {{0.0f, 200, 1 << 30}, {1.5f, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE("age " + std::to_string(c.age));
        if (c.age > 0.0f) effect.Simulate(c.age);
        const Shot shot = Render(scene, "particles");
        const Vec3 p = scene.mainCamera()->WorldToScreenPoint(at, shot.width, shot.height);
        const int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
        const int yellow = shot.Count(x - 80, y - 80, x + 80, y + 80, Near(effect.color, 24));
        EXPECT_GE(yellow, c.minYellow);
        EXPECT_LE(yellow, c.maxYellow);
    }
}

// Many meshes of a few primitives take a few draws (one per primitive and winding, with the
// sky), yet each shows in its own place and colour: a grid of small unlit shapes, every
// fifth mirrored.
TEST_F(WindowTest, EqualMeshesShareADrawButKeepTheirPlaceAndColour) {
    pf::Scene scene;
    pf::Camera& camera = AddCamera(scene, {0, 1, -6}, {0, 0, 0});
    const pf::Mesh kinds[] = {pf::Mesh::Box, pf::Mesh::Sphere, pf::Mesh::HexPrism, pf::Mesh::Capsule};
    struct Placed {
        Vec3 centre;
        Color color;
    };
    std::vector<Placed> placed;
    constexpr int kColumns = 6, kRows = 8;
    for (int i = 0; i < kColumns * kRows; ++i) {
        const Vec3 centre(-1.5f + (i % kColumns) * 0.6f, 1.0f - 2.8f + (i / kColumns) * 0.8f, 0.0f);
        const Color color(pf::Rgb(0x1e1ec8) + Color((i % kColumns) * 40, (i / kColumns) * 25, -3 * i, 0) / 255.0f);
        const pf::Mesh kind = kinds[i % 4];
        const float size = kind == pf::Mesh::Capsule ? 0.3f : 0.45f;
        pf::GameObject& o = AddBox(scene, "Shape" + std::to_string(i), centre, {size, size, size}, color, true, kind);
        if (i % 5 == 0) o.transform().SetLocalScale({-1, 1, 1});
        placed.push_back({centre, color});
    }
    const Shot shot = Render(scene, "instances");
    EXPECT_LE(window_->drawCalls(), 2 * 4 + 1);
    for (std::size_t i = 0; i < placed.size(); ++i) {
        const Vec3 p = camera.WorldToScreenPoint(placed[i].centre, shot.width, shot.height);
        EXPECT_LE(Distance(shot.At(Vec2(p)), placed[i].color), 4) << "shape " << i;
    }
}

// Text is rasterised once per string and size and drawn from a few shared textures: world
// labels and UI text take a draw each while colours change freely; a counting number
// rasterises each new value once and creates no GL object.
TEST_F(WindowTest, TextIsRasterisedOncePerStringAndCreatesNoObjectsAsItChanges) {
    pf::Scene scene;
    pf::Camera& camera = AddCamera(scene, {0, 1, -6}, {0, 0, 0});
    std::vector<pf::TextLabel*> labels;
    for (int i = 0; i < 12; ++i) {
        pf::GameObject& o = scene.CreateObject("Label" + std::to_string(i));
        o.transform().SetPosition({-1.2f + (i % 3) * 1.2f, -0.8f + (i / 3) * 1.0f, 0.0f});
        auto& label = o.AddComponent<pf::TextLabel>();
        label.text = "+" + std::to_string(i + 1);
        label.height = 0.3f;
        labels.push_back(&label);
    }
    pf::GameObject& canvas = scene.CreateObject("Canvas");
    canvas.AddComponent<pf::UiCanvas>();
    pf::GameObject& counter = AddUi(scene, "Counter", &canvas.transform(), {0.5f, 0.0f}, {0.5f, 0.0f}, {0, 120}, {900, 160});
    auto& counterText = counter.AddComponent<pf::UiText>();
    counterText.text = "0";
    counterText.fontSize = 90;
    counterText.outline = pf::Rgb(0x1a1a20);

    Render(scene, "text");
    EXPECT_LE(window_->drawCalls(), 3) << "sky, the labels, the counter";
    const pf::RenderTally first = window_->renderTally();
    EXPECT_EQ(first.textsRasterised, 13);

    // Colours change: nothing is rasterised or made again, and the new colour shows.
    const Color yellow = pf::Rgb(0xffd23c);
    for (pf::TextLabel* l : labels) l->color = yellow;
    counterText.color = yellow;
    const Shot shot = Render(scene, "text-yellow");
    EXPECT_EQ(window_->renderTally().textsRasterised, first.textsRasterised);
    const Vec3 p = camera.WorldToScreenPoint({0, 0.2f, 0}, shot.width, shot.height);
    const int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
    EXPECT_GT(shot.Count(x - 40, y - 20, x + 40, y + 20, Near(yellow, 12)), 30);
    EXPECT_EQ(shot.Count(x - 40, y - 20, x + 40, y + 20, IsWhite), 0);

    // A counting number: one rasterisation per new value, none when a value comes back.
    for (int n = 1; n <= 60; ++n) {
        counterText.text = std::to_string(n);
        Render(scene, "text-count");
    }
    counterText.text = "7";
    Render(scene, "text-count");
    const pf::RenderTally counted = window_->renderTally();
    EXPECT_EQ(counted.textsRasterised, first.textsRasterised + 60);
    EXPECT_EQ(counted.glObjectsCreated, first.glObjectsCreated);
}

// Text textures are shared and few: when every one is full, one is emptied for a new
// string, but never one the frame has drawn from. Three strings each as large as a texture
// stay on screen while a new string a frame (off screen) needs room: the picture keeps, and
// the textures stay bounded.
TEST_F(WindowTest, TextKeepsItsPictureWhileNewStringsNeedRoom) {
    pf::Scene scene;
    pf::GameObject& canvas = scene.CreateObject("Canvas");
    canvas.AddComponent<pf::UiCanvas>();
    auto addText = [&](const std::string& name, float y, const std::string& text) -> pf::UiText& {
        pf::GameObject& o = AddUi(scene, name, &canvas.transform(), {0.5f, 0.0f}, {0.5f, 0.0f}, {0, y}, {4000, 1600});
        auto& t = o.AddComponent<pf::UiText>();
        t.text = text;
        t.fontSize = 680;
        t.outline = pf::Rgb(0x1a1a20);
        return t;
    };
    addText("Kept0", 0, "WXY");
    addText("Kept1", 650, "MNO");
    addText("Kept2", 1300, "QRS");
    pf::UiText& churn = addText("Churn", 6000, "0");
    const Shot before = Render(scene, "kept-before");
    const long objects = window_->renderTally().glObjectsCreated;
    for (int n = 1; n <= 12; ++n) {
        churn.text = std::to_string(1000 + 37 * n);
        const Shot shot = Render(scene, "kept-churn");
        int differ = 0;
        for (int y = 0; y < before.height; ++y)
            for (int x = 0; x < before.width; ++x) {
                const Pixel a = before.At(x, y), b = shot.At(x, y);
                differ += std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)}) > 2 ? 1 : 0;
            }
        ASSERT_EQ(differ, 0) << "frame " << n;
    }
    EXPECT_LE(window_->renderTally().glObjectsCreated, objects + 1);
}

// Input comes from the window's event queue: the left button or the first finger is the
// pointer, in drawable pixels; a press and release in one frame spread over two frames.
TEST_F(WindowTest, EventsBecomeThePointerAndKeysOfAFrame) {
    // The X pointer rests where windows open (the middle of the screen): move it to a corner
    // no window covers, so no real motion reaches this window among the events pushed below,
    // then let the events of the window's appearance pass.
    SDL_WarpMouseGlobal(0, 0);
    pf::InputState in;
    for (int i = 0; i < 6; ++i) {
        window_->PollEvents(in);
        SDL_Delay(20);
    }
    auto push = [](SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); };
    auto mouseButton = [&](Uint32 type, int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        e.button.which = which;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x;
        e.button.y = y;
        push(e);
    };
    auto mouseMove = [&](int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        push(e);
    };
    auto finger = [&](Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        push(e);
    };
    auto key = [&](SDL_Keycode sym, int repeat = 0) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = sym;
        e.key.repeat = static_cast<Uint8>(repeat);
        push(e);
    };
    const int w = window_->width(), h = window_->height();
    auto frame = [&] {
        EXPECT_TRUE(window_->PollEvents(in));
        EXPECT_EQ(in.screenWidth, w);
        EXPECT_EQ(in.screenHeight, h);
    };

    // A quick click: press this frame, release the next.
    mouseButton(SDL_MOUSEBUTTONDOWN, 100, 200);
    mouseButton(SDL_MOUSEBUTTONUP, 100, 200);
    frame();
    EXPECT_TRUE(in.pointerDown && in.pointerHeld && !in.pointerUp);
    EXPECT_EQ(in.pointerPosition, Vec2(100, 200));
    frame();
    EXPECT_TRUE(!in.pointerDown && !in.pointerHeld && in.pointerUp);
    frame();
    EXPECT_TRUE(!in.pointerDown && !in.pointerHeld && !in.pointerUp);

    // A drag: held while moving, no new press.
    mouseButton(SDL_MOUSEBUTTONDOWN, 50, 60);
    frame();
    mouseMove(70, 90);
    frame();
    EXPECT_TRUE(!in.pointerDown && in.pointerHeld && !in.pointerUp);
    EXPECT_EQ(in.pointerPosition, Vec2(70, 90));
    // The mouse events SDL makes from touches are not a second pointer.
    mouseButton(SDL_MOUSEBUTTONUP, 5, 5, SDL_TOUCH_MOUSEID);
    frame();
    EXPECT_TRUE(in.pointerHeld && !in.pointerUp);
    EXPECT_EQ(in.pointerPosition, Vec2(70, 90));
    mouseButton(SDL_MOUSEBUTTONUP, 70, 90);
    frame();
    EXPECT_TRUE(in.pointerUp && !in.pointerHeld);

    // Touch: the first finger only, at its place on the drawable.
    finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f);
    frame();
    EXPECT_TRUE(in.pointerDown && in.pointerHeld);
    EXPECT_EQ(in.pointerPosition, Vec2(w * 0.5f, h * 0.25f));
    finger(SDL_FINGERDOWN, 8, 0.9f, 0.9f);
    finger(SDL_FINGERMOTION, 8, 0.8f, 0.8f);
    finger(SDL_FINGERUP, 8, 0.8f, 0.8f);
    frame();
    EXPECT_TRUE(!in.pointerDown && in.pointerHeld && !in.pointerUp);
    EXPECT_EQ(in.pointerPosition, Vec2(w * 0.5f, h * 0.25f));
    finger(SDL_FINGERMOTION, 7, 0.25f, 0.5f);
    finger(SDL_FINGERUP, 7, 0.25f, 0.5f);
    frame();
    EXPECT_TRUE(in.pointerUp && !in.pointerHeld);
    EXPECT_EQ(in.pointerPosition, Vec2(w * 0.25f, h * 0.5f));

    // Keys that went down this frame, by lower-case name; auto-repeat is not a new press.
    key(SDLK_SPACE);
    key(SDLK_a);
    key(SDLK_b, 1);
    frame();
    EXPECT_EQ(in.keysDown, (std::set<std::string>{"space", "a"}));
    frame();
    EXPECT_TRUE(in.keysDown.empty());

    // Esc asks to quit, and the answer stays.
    key(SDLK_ESCAPE);
    EXPECT_FALSE(window_->PollEvents(in));
    EXPECT_FALSE(window_->PollEvents(in));
}

// Away from the window (focus lost, minimised) the frame's input says so, until the focus
// comes back: the game pauses on it.
TEST_F(WindowTest, LosingTheFocusMarksTheAppAway) {
    pf::InputState in;
    for (int i = 0; i < 6; ++i) {  // the events of the window's appearance first
        window_->PollEvents(in);
        SDL_Delay(20);
    }
    auto windowEvent = [](Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    };
    in.appVisible = true;
    const std::pair<Uint8, bool> steps[] = {{SDL_WINDOWEVENT_FOCUS_LOST, false},
                                            {SDL_WINDOWEVENT_FOCUS_GAINED, true},
                                            {SDL_WINDOWEVENT_MINIMIZED, false},
                                            {SDL_WINDOWEVENT_FOCUS_GAINED, true}};
    for (const auto& [event, visible] : steps) {
        windowEvent(event);
        EXPECT_TRUE(window_->PollEvents(in));
        EXPECT_EQ(in.appVisible, visible) << static_cast<int>(event);
        EXPECT_TRUE(window_->PollEvents(in));
        EXPECT_EQ(in.appVisible, visible) << "stays until the next change";
    }
}

TEST_F(WindowTest, ScreenshotBeforeAnyFrameIsAnError) {
    std::string error;
    EXPECT_FALSE(window_->SaveScreenshot((dir_ / "none.png").string(), &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(fs::exists(dir_ / "none.png"));
}

}  // namespace
