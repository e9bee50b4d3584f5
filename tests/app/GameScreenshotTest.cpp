// The game in its window, as a player sees it: one session of the real program (title, the
// armory through the first tutorials, a run, the end card) takes screenshots, and each is
// read back and looked at for the colours its screen must show. Needs a display (scripts/test
// runs the tests under Xvfb); without one the test skips.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "content/DataReader.h"
#include "platform/PngWriter.h"
#include "platform/Render.h"

namespace fs = std::filesystem;

namespace {

struct Pixel {
    int r, g, b;
};

Pixel Of(const pf::Color& c) {
    auto channel = [](float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return {channel(c.r), channel(c.g), channel(c.b)};
}

int Distance(const Pixel& a, const Pixel& b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

using Match = std::function<bool(const Pixel&)>;

Match Near(const pf::Color& c, int tolerance = 10) {
    const Pixel want = Of(c);
    return [want, tolerance](const Pixel& p) { return Distance(p, want) <= tolerance; };
}

// On the sky's vertical gradient between its horizon and top colours.
Match OnSky(const pf::Color& horizon, const pf::Color& top) {
    const Pixel h = Of(horizon), t = Of(top);
    return [h, t](const Pixel& p) {
        if (h.r == t.r) return false;
        const float k = static_cast<float>(p.r - t.r) / static_cast<float>(h.r - t.r);
        if (k < -0.05f || k > 1.05f) return false;
        const Pixel expected{p.r, static_cast<int>(t.g + k * (h.g - t.g) + 0.5f),
                             static_cast<int>(t.b + k * (h.b - t.b) + 0.5f)};
        return Distance(p, expected) <= 12;
    };
}

// The runner's capsule under the light: a saturated orange, lit or shaded.
bool Orange(const Pixel& p) { return p.r > 170 && p.g > 80 && p.g < 0.8 * p.r && p.b < 0.45 * p.g; }
bool White(const Pixel& p) { return p.r > 230 && p.g > 230 && p.b > 230; }

struct Shot {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;

    Pixel At(int x, int y) const {
        const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
        return {p[0], p[1], p[2]};
    }
    // Matching pixels in the box [x0, x1) x [y0, y1) of pixels.
    int CountPixels(int x0, int y0, int x1, int y1, const Match& match) const {
        int n = 0;
        for (int y = std::max(0, y0); y < std::min(height, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(width, x1); ++x) n += match(At(x, y));
        return n;
    }
    // The same with the box given as fractions of the shot.
    int Count(float x0, float y0, float x1, float y1, const Match& match) const {
        return CountPixels(static_cast<int>(x0 * width), static_cast<int>(y0 * height), static_cast<int>(x1 * width),
                           static_cast<int>(y1 * height), match);
    }
    int CountAll(const Match& match) const { return Count(0.0f, 0.0f, 1.0f, 1.0f, match); }
    int Area(float x0, float y0, float x1, float y1) const {
        return (static_cast<int>(x1 * width) - static_cast<int>(x0 * width)) *
               (static_cast<int>(y1 * height) - static_cast<int>(y0 * height));
    }
};

// The session: from an empty data folder on the small runner level (a green gate on the left
// with three bills behind it), following the first-run tutorials.
const char* kSession =
    "# window\n"
    "frames 30\n"
    "screenshot title.png\n"
    "tap 0.5 0.5\n"
    "wait 1\n"
    "screenshot merge.png\n"
    "click BuyCaseButton\n"
    "frames 20\n"
    "drag @Case0 @OpenPlatform 20\n"
    "wait 1.5\n"
    "screenshot new-part.png\n"
    "click EquipPartButton\n"
    "wait 1\n"
    "screenshot ready.png\n"
    "click BattleButton\n"
    "frames 6\n"
    "drag 0.5 0.8 0.35 0.8 10\n"
    "wait 1.2\n"
    "screenshot run.png\n"
    "wait 5\n"
    "expect phase == End\n"
    "screenshot end.png\n";

// The colours the screens are built with, from the game's data.
struct Palette {
    pf::Color gold, card, nextLevel, buyCase, battle, equip, skyHorizon, skyTop;
};

Palette ReadPalette() {
    const nlohmann::json tuning = DataReader::LoadFile(std::string(ARMORY_SOURCE_DIR) + "/data/tuning.json");
    const DataReader t(tuning, "tuning.json");
    const DataReader ui = t.Object("UiManager"), merge = t.Object("Ui_Merge");
    const pf::Camera camera;  // the game keeps the camera's own sky
    return {ui.Color("goldColor"),         ui.Color("cardColor"),    ui.Color("greenButtonColor"),
            merge.Color("buyCaseColor"),   merge.Color("battleColor"), merge.Color("equipColor"),
            camera.skyHorizon,             camera.skyTop};
}

// A picture, not one flat colour: many colours, none of them covering most of the frame.
void CheckAPicture(const Shot& s, const Palette&) {
    std::map<int, int> colours;
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) {
            const Pixel p = s.At(x, y);
            ++colours[(p.r >> 3) << 10 | (p.g >> 3) << 5 | (p.b >> 3)];
        }
    int largest = 0;
    for (const auto& [colour, n] : colours) largest = std::max(largest, n);
    EXPECT_GE(colours.size(), 40u);
    EXPECT_LT(largest, s.width * s.height * 6 / 10);
}

// The gold name in the upper third, TAP TO PLAY in white below the middle, no armory buttons.
void CheckTitle(const Shot& s, const Palette& c) {
    EXPECT_GT(s.Count(0.0f, 0.2f, 1.0f, 0.4f, Near(c.gold)), 3000);
    EXPECT_LT(s.Count(0.0f, 0.5f, 1.0f, 1.0f, Near(c.gold)), 200);
    EXPECT_GT(s.Count(0.0f, 0.56f, 1.0f, 0.69f, White), 3000);
    EXPECT_LT(s.CountAll(Near(c.buyCase)), 100);
}

// The first armory: BUY CASE green and uncovered at 50 gold in the left half of the bar above
// Battle; BATTLE grey while the tutorial blocks it, none of its own orange showing.
void CheckFirstArmory(const Shot& s, const Palette& c) {
    EXPECT_GT(s.Count(0.0f, 0.62f, 0.5f, 0.77f, Near(c.buyCase)), s.Area(0.0f, 0.62f, 0.5f, 0.77f) / 3);
    EXPECT_LT(s.Count(0.0f, 0.84f, 1.0f, 0.97f, Near(c.battle, 20)), 50);
}

// The new-part card with its EQUIP button; the card's closed objects hide the bottom bar.
void CheckNewPartCard(const Shot& s, const Palette& c) {
    EXPECT_GT(s.Count(0.25f, 0.83f, 0.75f, 0.92f, Near(c.equip)), 8000);
    EXPECT_LT(s.CountAll(Near(c.battle, 20)), 50);
}

// After the part is fitted: BATTLE orange; with 0 gold the case button only shows through
// its dim cover.
void CheckReadyForBattle(const Shot& s, const Palette& c) {
    EXPECT_GT(s.Count(0.0f, 0.84f, 1.0f, 0.97f, Near(c.battle)), s.Area(0.0f, 0.84f, 1.0f, 0.97f) / 3);
    EXPECT_LT(s.Count(0.0f, 0.62f, 0.5f, 0.77f, Near(c.buyCase)), 100);
}

// The run: sky on the top rows, lightening towards the horizon; track, not sky, at the bottom
// middle; the orange runner in the lower half; nothing of the armory's screen.
void CheckRun(const Shot& s, const Palette& c) {
    const Match sky = OnSky(c.skyHorizon, c.skyTop);
    EXPECT_GT(s.Count(0.0f, 0.0f, 1.0f, 0.04f, sky), s.Area(0.0f, 0.0f, 1.0f, 0.04f) * 9 / 10);
    EXPECT_LT(s.At(s.width / 10, 2).r, s.At(s.width / 10, s.height / 7).r) << "the sky lightens towards the horizon";
    EXPECT_LT(s.Count(0.3f, 0.8f, 0.7f, 1.0f, sky), 100);
    EXPECT_GT(s.Count(0.2f, 0.4f, 0.8f, 0.8f, Orange), 2000);
    EXPECT_LT(s.CountAll(Near(c.buyCase)), 50);
}

// "Level N" stands centred at the top of the run, clear of the gold counter at the top right.
// The label is white: its left end is the leftmost white in the top band, and a centred label
// ends as far from the right edge. A counter drawn over the label's end dims it there.
void CheckRunLevelLabel(const Shot& s, const Palette&) {
    const int top = s.height * 3 / 100, bottom = s.height / 5;
    int left = -1;
    for (int x = 0; x < s.width / 2 && left < 0; ++x)
        if (s.CountPixels(x, top, x + 1, bottom, White) > 0) left = x;
    ASSERT_GE(left, 0) << "no white label text at the top of the run";
    const int right = s.width - left;
    EXPECT_GT(s.CountPixels(right - 30, top, right + 5, bottom, White), 20)
        << "the label starts at x " << left << " but shows no white text near x " << right
        << ", where a centred label ends";
}

// The end: the card, the run's reward "$15" in gold on it, NEXT LEVEL green below it.
void CheckEnd(const Shot& s, const Palette& c) {
    EXPECT_GT(s.Count(0.1f, 0.2f, 0.9f, 0.62f, Near(c.card, 14)), s.Area(0.1f, 0.2f, 0.9f, 0.62f) / 3);
    EXPECT_GT(s.Count(0.35f, 0.28f, 0.75f, 0.38f, Near(c.gold, 20)), 1500);
    EXPECT_GT(s.Count(0.15f, 0.67f, 0.85f, 0.77f, Near(c.nextLevel)), 10000);
}

struct ShotCheck {
    const char* shot;
    void (*check)(const Shot&, const Palette&);
};

const ShotCheck kChecks[] = {
    {"title", CheckTitle},          {"merge", CheckFirstArmory}, {"new-part", CheckNewPartCard},
    {"ready", CheckReadyForBattle}, {"run", CheckRun},           {"run", CheckRunLevelLabel},
    {"end", CheckEnd},
};

// One session for all the shots: software rendering makes each session take a while.
TEST(GameScreenshot, EachScreenOfAFirstSessionShowsItsColours) {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!x11 || !*x11) && (!wayland || !*wayland))
        GTEST_SKIP() << "no display to open the game's window on (run under Xvfb: scripts/test does)";

    const fs::path dir = fs::temp_directory_path() / ("armory-shots-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "session.script") << kSession;
    const fs::path content = fs::path(ARMORY_TEST_FIXTURES) / "runner-pickups";
    const std::string cmd = "cd '" + dir.string() + "' && '" + ARMORY_BINARY +
                            "' --data-dir . --script session.script --content '" + content.string() + "' 2>&1";
    std::string output;
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::array<char, 4096> buf{};
    while (std::size_t n = std::fread(buf.data(), 1, buf.size(), p)) output.append(buf.data(), n);
    const int status = pclose(p);
    // With a display the window must open and the whole session must play.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;

    const Palette palette = ReadPalette();
    std::map<std::string, Shot> shots;
    for (const ShotCheck& c : kChecks) {
        if (shots.count(c.shot)) continue;
        SCOPED_TRACE(c.shot);
        Shot& s = shots[c.shot];
        std::string error;
        ASSERT_TRUE(pf::ReadPng((dir / (std::string(c.shot) + ".png")).string(), &s.width, &s.height, &s.rgba, &error))
            << error;
        ASSERT_EQ(s.width, 540);
        ASSERT_EQ(s.height, 960);
        CheckAPicture(s, palette);
    }
    for (const ShotCheck& c : kChecks) {
        SCOPED_TRACE(c.shot);
        c.check(shots[c.shot], palette);
    }
    if (!HasFailure() && !std::getenv("ARMORY_KEEP_SHOTS")) fs::remove_all(dir);
}

}  // namespace
