// The game in its window, as a player sees it: one session of the real program (title, the
// armory through the first tutorials, a run, the end card) takes screenshots, and each is
// read back and looked at for the colours its screen must show. Needs a display (scripts/test
// runs the tests under Xvfb); without one the tests skip.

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
#include <set>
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
    // Matching pixels in the box [x0, x1) x [y0, y1), given as fractions of the shot.
    int Count(float x0, float y0, float x1, float y1, const Match& match) const {
        int n = 0;
        for (int y = static_cast<int>(y0 * height); y < static_cast<int>(y1 * height); ++y)
            for (int x = static_cast<int>(x0 * width); x < static_cast<int>(x1 * width); ++x) n += match(At(x, y));
        return n;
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

const char* const kShots[] = {"title", "merge", "new-part", "ready", "run", "end"};

class GameScreenshot : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const char* x11 = std::getenv("DISPLAY");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        if ((!x11 || !*x11) && (!wayland || !*wayland)) {
            skip_ = "no display to open the game's window on (run under Xvfb: scripts/test does)";
            return;
        }
        dir_ = fs::temp_directory_path() / ("armory-shots-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        std::ofstream(dir_ / "session.script") << kSession;
        const fs::path content = fs::path(ARMORY_TEST_FIXTURES) / "runner-pickups";
        const std::string cmd = "cd '" + dir_.string() + "' && '" + ARMORY_BINARY +
                                "' --data-dir . --script session.script --content '" + content.string() + "' 2>&1";
        FILE* p = popen(cmd.c_str(), "r");
        std::array<char, 4096> buf{};
        while (std::size_t n = p ? std::fread(buf.data(), 1, buf.size(), p) : 0) output_.append(buf.data(), n);
        const int status = p ? pclose(p) : -1;
        code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    static void TearDownTestSuite() {
        if (!dir_.empty() && !std::getenv("ARMORY_KEEP_SHOTS")) fs::remove_all(dir_);
    }

    void SetUp() override {
        if (!skip_.empty()) GTEST_SKIP() << skip_;
        // With a display the window must open and the whole session must play.
        ASSERT_EQ(code_, 0) << output_;
        tuning_ = DataReader::LoadFile(std::string(ARMORY_SOURCE_DIR) + "/data/tuning.json");
    }

    Shot Load(const std::string& name) {
        Shot s;
        std::string error;
        EXPECT_TRUE(pf::ReadPng((dir_ / (name + ".png")).string(), &s.width, &s.height, &s.rgba, &error))
            << name << ": " << error;
        return s;
    }
    pf::Color Tuned(const std::string& component, const std::string& key) const {
        return DataReader(tuning_, "tuning.json").Object(component).Color(key);
    }

    static inline std::string skip_, output_;
    static inline fs::path dir_;
    static inline int code_ = -1;
    nlohmann::json tuning_;
};

TEST_F(GameScreenshot, EveryShotIsAFullFrameWithAPicture) {
    for (const char* name : kShots) {
        SCOPED_TRACE(name);
        const Shot s = Load(name);
        ASSERT_EQ(s.width, 540);
        ASSERT_EQ(s.height, 960);
        // Not one flat colour: many colours, none of them covering most of the frame.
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
}

TEST_F(GameScreenshot, TheTitleShowsTheGoldNameAboveTapToPlay) {
    const Shot s = Load("title");
    const Match gold = Near(Tuned("UiManager", "goldColor"));
    // The name in the upper third, TAP TO PLAY in white below the middle.
    EXPECT_GT(s.Count(0.0f, 0.2f, 1.0f, 0.4f, gold), 3000);
    EXPECT_LT(s.Count(0.0f, 0.5f, 1.0f, 1.0f, gold), 200);
    EXPECT_GT(s.Count(0.0f, 0.56f, 1.0f, 0.69f, White), 3000);
    // None of the armory's buttons yet.
    EXPECT_LT(s.CountAll(Near(Tuned("Ui_Merge", "buyCaseColor"))), 100);
}

TEST_F(GameScreenshot, TheFirstArmoryOffersTheGreenBuyButtonAndGreysBattle) {
    const Shot s = Load("merge");
    // BUY CASE: the green button in the left half of the bar above Battle, uncovered at 50 gold.
    EXPECT_GT(s.Count(0.0f, 0.62f, 0.5f, 0.77f, Near(Tuned("Ui_Merge", "buyCaseColor"))), s.Area(0, 0.62f, 0.5f, 0.77f) / 3);
    // BATTLE is grey while the tutorial blocks it: none of its own orange shows.
    EXPECT_LT(s.Count(0.0f, 0.84f, 1.0f, 0.97f, Near(Tuned("Ui_Merge", "battleColor"), 20)), 50);
}

TEST_F(GameScreenshot, TheNewPartCardShowsItsEquipButton) {
    const Shot s = Load("new-part");
    EXPECT_GT(s.Count(0.25f, 0.83f, 0.75f, 0.92f, Near(Tuned("Ui_Merge", "equipColor"))), 8000);
    // The card hides the bottom bar: no orange of the Battle button.
    EXPECT_LT(s.CountAll(Near(Tuned("Ui_Merge", "battleColor"), 20)), 50);
}

TEST_F(GameScreenshot, AfterTheFittedPartBattleIsOrangeAndBuyIsCovered) {
    const Shot s = Load("ready");
    EXPECT_GT(s.Count(0.0f, 0.84f, 1.0f, 0.97f, Near(Tuned("Ui_Merge", "battleColor"))), s.Area(0, 0.84f, 1, 0.97f) / 3);
    // 0 gold: the case button shows only through its dim cover.
    EXPECT_LT(s.Count(0.0f, 0.62f, 0.5f, 0.77f, Near(Tuned("Ui_Merge", "buyCaseColor"))), 100);
}

TEST_F(GameScreenshot, TheRunShowsSkyAboveTheTrackAndTheRunner) {
    const Shot s = Load("run");
    const pf::Camera camera;
    // The top rows are sky, from the deep blue at the top towards the light horizon.
    const Match sky = OnSky(camera.skyHorizon, camera.skyTop);
    EXPECT_GT(s.Count(0.0f, 0.0f, 1.0f, 0.04f, sky), s.Area(0, 0, 1, 0.04f) * 9 / 10);
    const Pixel top = s.At(s.width / 10, 2), lower = s.At(s.width / 10, s.height / 7);
    EXPECT_LT(top.r, lower.r) << "the sky lightens towards the horizon";
    // The track fills the bottom middle, not the sky.
    EXPECT_LT(s.Count(0.3f, 0.8f, 0.7f, 1.0f, sky), 100);
    // The orange runner in the lower half.
    EXPECT_GT(s.Count(0.2f, 0.4f, 0.8f, 0.8f, Orange), 2000);
    // None of the armory's screen.
    EXPECT_LT(s.CountAll(Near(Tuned("Ui_Merge", "buyCaseColor"))), 50);
}

// "Level N" stands centred at the top, clear of the gold counter at the top right. The label
// is white; its left end is the leftmost white in the top band, and a centred label ends as
// far from the right edge. A counter drawn over the label's end dims it there.
TEST_F(GameScreenshot, TheRunsLevelLabelIsCentredAndUncovered) {
    const Shot s = Load("run");
    const float top = 0.03f, bottom = 0.2f;
    int left = -1;
    for (int x = 0; x < s.width / 2 && left < 0; ++x)
        if (s.Count(static_cast<float>(x) / s.width, top, static_cast<float>(x + 1) / s.width, bottom, White) > 0)
            left = x;
    ASSERT_GE(left, 0) << "no white label text at the top of the run";
    const int right = s.width - left;
    EXPECT_GT(s.Count(static_cast<float>(right - 30) / s.width, top, static_cast<float>(right + 5) / s.width, bottom,
                      White),
              20)
        << "the label starts at x " << left << " but shows no white text near x " << right
        << ", where a centred label ends";
}

TEST_F(GameScreenshot, TheEndShowsTheCardWithTheRewardAndNextLevel) {
    const Shot s = Load("end");
    EXPECT_GT(s.Count(0.1f, 0.2f, 0.9f, 0.62f, Near(Tuned("UiManager", "cardColor"), 14)), s.Area(0.1f, 0.2f, 0.9f, 0.62f) / 3);
    // The reward "$15" in gold on the card.
    EXPECT_GT(s.Count(0.35f, 0.28f, 0.75f, 0.38f, Near(Tuned("UiManager", "goldColor"), 20)), 1500);
    // NEXT LEVEL, the large green button below the card.
    EXPECT_GT(s.Count(0.15f, 0.67f, 0.85f, 0.77f, Near(Tuned("UiManager", "greenButtonColor"))), 10000);
}

}  // namespace
