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

// The runner's figure under the light: a saturated orange, lit or shaded.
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
    const DataReader palette = t.Object("palette"), merge = t.Object("Ui_Merge");
    const pf::Camera camera;  // the game keeps the camera's own sky
    return {palette.Color("gold"),         palette.Color("card"),      palette.Color("green"),
            palette.Color("deepGreen"),    merge.Color("battleColor"), palette.Color("deepGreen"),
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
    EXPECT_GT(s.Count(0.2f, 0.4f, 0.8f, 0.8f, Orange), 1000);
    EXPECT_LT(s.CountAll(Near(c.buyCase)), 50);
}

// "Level N" and the progress bar sit in one thin row at the top of the run, left of the
// gold counter, clear of the track: white text at the left, the bar's gold fill beside it,
// as the player sees it.
void CheckRunLevelLabel(const Shot& s, const Palette& c) {
    const float top = 0.05f, bottom = 0.13f;
    EXPECT_GT(s.Count(0.0f, top, 0.4f, bottom, White), 300) << "the level caption";
    EXPECT_GT(s.Count(0.38f, top, 0.65f, bottom, Near(c.gold, 30)), 20) << "the bar's fill";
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

bool HaveDisplay() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

// Plays a session script in the game's window on a fixture's content, in `dir`.
void PlaySession(const fs::path& dir, const char* script, const char* fixture) {
    std::ofstream(dir / "session.script") << script;
    const fs::path content = fs::path(ARMORY_TEST_FIXTURES) / fixture;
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
}

Shot ReadShot(const fs::path& file) {
    Shot s;
    std::string error;
    EXPECT_TRUE(pf::ReadPng(file.string(), &s.width, &s.height, &s.rgba, &error)) << error;
    return s;
}

// One session for all the shots: software rendering makes each session take a while.
TEST(GameScreenshot, EachScreenOfAFirstSessionShowsItsColours) {
    if (!HaveDisplay()) GTEST_SKIP() << "no display to open the game's window on (run under Xvfb: scripts/test does)";

    const fs::path dir = fs::temp_directory_path() / ("armory-shots-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    ASSERT_NO_FATAL_FAILURE(PlaySession(dir, kSession, "runner-pickups"));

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

// ---------------------------------------------------------------- figures

// A run straight at one enemy, on a returning player's record: three shots a tenth of a
// second apart in the stride, the enemy standing, then lying after the first volley.
const char* kFigureSession =
    "frames 5\n"
    "tap 0.5 0.5\n"
    "click BattleButton\n"
    "wait 0.5\n"
    "screenshot stand.png\n"
    "wait 0.3\n"
    "screenshot stride0.png\n"
    "wait 0.1\n"
    "screenshot stride1.png\n"
    "wait 0.1\n"
    "screenshot stride2.png\n"
    "wait 1.6\n"
    "expect phase == Game\n"
    "screenshot down.png\n";

const char* kReturningPlayer =
    R"({"PlayerSave": "{\"curentLevel\":0,\"gold\":0,\"activeGunIndex\":0,\"gunPartCount\":0,\"mergeItemCost\":50,)"
    R"(\"buyGunCost\":400,\"currentGunIncreaseValues\":[{\"x\":0,\"y\":0},{\"x\":0,\"y\":0},{\"x\":0,\"y\":0}],)"
    R"(\"gunLevelsList\":[{\"x\":0,\"y\":0,\"z\":0,\"w\":0},{\"x\":0,\"y\":0,\"z\":0,\"w\":0},{\"x\":0,\"y\":0,\"z\":0,\"w\":0}],)"
    R"(\"isGunBoughtList\":[true,false,false],\"mergeItemLevels\":[0,0,0,0,0,0,0,0,0],)"
    R"(\"mergeItemActiveList\":[false,false,false,false,false,false,false,false,false],\"isTutorialDone\":true,)"
    R"(\"buyTutorialDone\":true,\"openCaseTutorialDone\":true,\"mergeTutorialDone\":true,\"battleTutorialDone\":true,)"
    R"(\"equipTutorialDone\":true}"})";

using Mask = std::vector<bool>;

Mask MaskOf(const Shot& s, const Match& match) {
    Mask m(static_cast<std::size_t>(s.width * s.height));
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) m[static_cast<std::size_t>(y * s.width + x)] = match(s.At(x, y));
    return m;
}

struct Box {
    int x0, y0, x1, y1, count;
    int w() const { return x1 - x0 + 1; }
    int h() const { return y1 - y0 + 1; }
};

Box BoxOf(const Shot& s, const Match& match, int maxY) {
    Box b{s.width, s.height, -1, -1, 0};
    for (int y = 0; y < std::min(maxY, s.height); ++y)
        for (int x = 0; x < s.width; ++x)
            if (match(s.At(x, y))) {
                b = {std::min(b.x0, x), std::min(b.y0, y), std::max(b.x1, x), std::max(b.y1, y), b.count + 1};
            }
    return b;
}

bool Red(const Pixel& p) { return p.r > 110 && p.g < 0.45 * p.r && p.b < 0.45 * p.r; }
// The death colour, lit or shaded: a dark grey with no warmth (the deck is a warm grey).
bool DeadGrey(const Pixel& p) {
    return p.r < 130 && std::abs(p.r - p.g) < 16 && p.b >= p.r - 2 && p.b - p.r < 30;
}

TEST(GameScreenshot, TheRunnersLimbsMoveAndAShotEnemyLiesOnTheTrack) {
    if (!HaveDisplay()) GTEST_SKIP() << "no display to open the game's window on (run under Xvfb: scripts/test does)";
    const fs::path dir = fs::temp_directory_path() / ("armory-figures-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "store.json") << kReturningPlayer;
    ASSERT_NO_FATAL_FAILURE(PlaySession(dir, kFigureSession, "figures"));

    // Three moments of the stride: the runner stays in place on screen (the camera follows)
    // while its outline changes, arms and legs moving.
    std::vector<Mask> strides;
    std::vector<Box> boxes;
    for (const char* name : {"stride0", "stride1", "stride2"}) {
        const Shot s = ReadShot(dir / (std::string(name) + ".png"));
        ASSERT_EQ(s.width, 540);
        strides.push_back(MaskOf(s, Orange));
        boxes.push_back(BoxOf(s, Orange, s.height));
        EXPECT_GT(boxes.back().count, 1000) << name;
    }
    for (std::size_t a = 0; a < strides.size(); ++a)
        for (std::size_t b = a + 1; b < strides.size(); ++b) {
            int both = 0, either = 0;
            for (std::size_t i = 0; i < strides[a].size(); ++i) {
                both += strides[a][i] && strides[b][i];
                either += strides[a][i] || strides[b][i];
            }
            const float changed = 1.0f - static_cast<float>(both) / static_cast<float>(std::max(1, either));
            EXPECT_GT(changed, 0.08f) << "shots " << a << " and " << b << " show the same pose";
            EXPECT_NEAR(boxes[a].x0 + boxes[a].x1, boxes[b].x0 + boxes[b].x1, 40) << "the runner keeps its place";
        }

    // The enemy ahead, above the runner on screen: standing red and tall, then a grey
    // figure lying flat on the deck where it stood.
    const Shot stand = ReadShot(dir / "stand.png");
    const Box runnerTop = BoxOf(stand, Orange, stand.height);
    const Box alive = BoxOf(stand, Red, runnerTop.y0);
    ASSERT_GT(alive.count, 150) << "no standing enemy in view";
    EXPECT_GT(alive.h(), 2 * alive.w()) << "standing: " << alive.w() << " x " << alive.h();

    const Shot down = ReadShot(dir / "down.png");
    const Box runner = BoxOf(down, Orange, down.height);
    const Box dead = BoxOf(down, DeadGrey, runner.y0 - 4);
    EXPECT_LT(BoxOf(down, Red, runner.y0).count, 30) << "still red after its fade";
    ASSERT_GT(dead.count, 150) << "no grey figure ahead";
    EXPECT_LT(dead.h(), dead.w() * 13 / 10) << "lying: " << dead.w() << " x " << dead.h();
    EXPECT_NEAR((dead.x0 + dead.x1) / 2, down.width / 2, down.width / 8) << "on the track where it stood";
    if (!HasFailure() && !std::getenv("ARMORY_KEEP_SHOTS")) fs::remove_all(dir);
}

}  // namespace
