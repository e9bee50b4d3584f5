// Screen-space UI: layout of rectangles, visibility, and which element a press reaches.

#include <gtest/gtest.h>

#include <functional>

#include "Probe.h"
#include "platform/Ui.h"

namespace {

using pf::Vec2;

// ---------------------------------------------------------------- layout

struct LayoutCase {
    const char* name;
    int width;
    int height;
    // Changes a freshly added UiRect, so whatever a case does not set is tested at its default
    // value.
    std::function<void(pf::UiRect&)> setup;
    pf::ScreenRect expected;
};

class UiLayout : public testing::TestWithParam<LayoutCase> {};

// The element hangs under an object with a UiCanvas, and the screen size goes straight to Rect, so
// no frame or input is needed to lay it out.
TEST_P(UiLayout, PlacesTheRectangle) {
    probe::QuietScene q;
    pf::GameObject& canvas = q.scene.CreateObject("canvas");
    canvas.AddComponent<pf::UiCanvas>();
    pf::GameObject& e = q.scene.CreateObject("e", &canvas.transform());
    pf::UiRect& rect = e.AddComponent<pf::UiRect>();
    GetParam().setup(rect);
    const pf::ScreenRect got = rect.Rect(GetParam().width, GetParam().height);
    const pf::ScreenRect& want = GetParam().expected;
    EXPECT_NEAR(got.min.x, want.min.x, 1e-3f);
    EXPECT_NEAR(got.min.y, want.min.y, 1e-3f);
    EXPECT_NEAR(got.max.x, want.max.x, 1e-3f);
    EXPECT_NEAR(got.max.y, want.max.y, 1e-3f);
}

// Leaves the anchors, the pivot and the offset at their defaults, which place the rectangle in the
// middle of the screen.
void Size100(pf::UiRect& r) { r.size = {100.0f, 100.0f}; }

// Sizes are in units of a 1080 x 1920 screen and are scaled by the smaller of width / 1080 and
// height / 1920. For 1920 x 1080 that is min(1.78, 0.5625) = 0.5625, so a side of 100 becomes
// 56.25, or 28.125 to each side of the centre.
INSTANTIATE_TEST_SUITE_P(
    Cases, UiLayout,
    testing::Values(
        LayoutCase{"CentredOnTheReferenceScreen", 1080, 1920, Size100, {{490, 910}, {590, 1010}}},
        LayoutCase{"HalfSizeScreenHalvesEverything", 540, 960, Size100, {{245, 455}, {295, 505}}},
        LayoutCase{"AWideWindowScalesByTheTighterSide", 1920, 1080, Size100,
                   {{960 - 28.125f, 540 - 28.125f}, {960 + 28.125f, 540 + 28.125f}}},
        LayoutCase{"TopLeftAnchorWithOffsetAndPivot", 540, 960,
                   [](pf::UiRect& r) {
                       // At half scale the offset (20, 30) becomes (10, 15), and the size (100,
                       // 50) becomes (50, 25), so the far corner is at (60, 40). With the pivot at
                       // (0, 0) the offset places the top left corner.
                       r.anchorMin = r.anchorMax = {0.0f, 0.0f};
                       r.pivot = {0.0f, 0.0f};
                       r.offset = {20.0f, 30.0f};
                       r.size = {100.0f, 50.0f};
                   },
                   {{10, 15}, {60, 40}}},
        LayoutCase{"BottomRightAnchorReachesTheRealCorner", 1920, 1080,
                   [](pf::UiRect& r) {
                       // The anchor is taken on the real screen and just the size is scaled: 200 x
                       // 100 times 0.5625 is 112.5 x 56.25, measured back from (1920, 1080).
                       r.anchorMin = r.anchorMax = {1.0f, 1.0f};
                       r.pivot = {1.0f, 1.0f};
                       r.size = {200.0f, 100.0f};
                   },
                   {{1920 - 112.5f, 1080 - 56.25f}, {1920, 1080}}},
        LayoutCase{"StretchAnchorsInsetByOffsetAndSize", 1080, 1920,
                   [](pf::UiRect& r) {
                       // With anchors apart, size is no longer a width and height but the inset
                       // from the far edges: 1080 - 30 = 1050 and 1920 - 40 = 1880. The offset is
                       // the inset from the near edges.
                       r.anchorMin = {0.0f, 0.0f};
                       r.anchorMax = {1.0f, 1.0f};
                       r.offset = {10.0f, 20.0f};
                       r.size = {30.0f, 40.0f};
                   },
                   {{10, 20}, {1050, 1880}}},
        LayoutCase{"TransformScaleShrinksAboutThePivot", 1080, 1920,
                   [](pf::UiRect& r) {
                       // Scaled to 100 x 50. The pivot lies on the left edge at half height, so x
                       // runs from 540 to 640 and y reaches 25 either side of 960.
                       r.size = {200.0f, 100.0f};
                       r.pivot = {0.0f, 0.5f};
                       r.transform().SetLocalScale({0.5f, 0.5f, 1.0f});
                   },
                   {{540, 935}, {640, 985}}},
        LayoutCase{"LocalPositionMovesLikeOffset", 540, 960,
                   [](pf::UiRect& r) {
                       Size100(r);
                       // At half scale this moves the centre from (270, 480) by (20, -10) to (290,
                       // 470). Screen y grows downwards, so the negative value moves it up.
                       r.transform().SetLocalPosition({40.0f, -20.0f, 0.0f});
                   },
                   {{265, 445}, {315, 495}}}),
    [](const auto& info) { return info.param.name; });

// The screen fills 1080 x 1920 and shrinks to half about its centre, so its corner goes from (0,
// 0) to (270, 480). The child sits in that corner, and its 100 units become 50, ending at (320,
// 530).
TEST(UiLayout, AParentsScaleShrinksItsChildrenAboutTheParentsPivot) {
    probe::QuietScene q;
    pf::GameObject& canvas = q.scene.CreateObject("canvas");
    canvas.AddComponent<pf::UiCanvas>();
    pf::GameObject& screen = q.scene.CreateObject("screen", &canvas.transform());
    pf::UiRect& screenRect = screen.AddComponent<pf::UiRect>();
    screenRect.anchorMin = {0.0f, 0.0f};
    screenRect.anchorMax = {1.0f, 1.0f};
    screenRect.size = {0.0f, 0.0f};
    screen.transform().SetLocalScale({0.5f, 0.5f, 1.0f});
    pf::GameObject& e = q.scene.CreateObject("e", &screen.transform());
    pf::UiRect& rect = e.AddComponent<pf::UiRect>();
    rect.anchorMin = rect.anchorMax = rect.pivot = {0.0f, 0.0f};
    rect.size = {100.0f, 100.0f};
    const pf::ScreenRect got = rect.Rect(1080, 1920);
    EXPECT_NEAR(got.min.x, 270.0f, 1e-3f);
    EXPECT_NEAR(got.min.y, 480.0f, 1e-3f);
    EXPECT_NEAR(got.max.x, 320.0f, 1e-3f);
    EXPECT_NEAR(got.max.y, 530.0f, 1e-3f);
}

// ---------------------------------------------------------------- presses

// A canvas with a screen holding a button, and a cover drawn over the button.
struct UiFixture {
    probe::QuietScene q;
    pf::Scene& s = q.scene;
    pf::GameObject& canvas = s.CreateObject("canvas");
    pf::GameObject& screen = s.CreateObject("screen", &canvas.transform());
    pf::GameObject& button = s.CreateObject("button", &screen.transform());
    // Made after the button under the same parent, which puts its cover on top. The extra level
    // between screen and cover lets a test scale the cover through its parent.
    pf::GameObject& coverHolder = s.CreateObject("coverHolder", &screen.transform());
    pf::GameObject& cover = s.CreateObject("cover", &coverHolder.transform());
    pf::UiButton& uiButton = button.AddComponent<pf::UiButton>();
    pf::UiImage& coverImage = cover.AddComponent<pf::UiImage>();
    int clicks = 0;

    UiFixture() {
        canvas.AddComponent<pf::UiCanvas>();
        Rect(button, 400.0f);
        button.AddComponent<pf::UiImage>();
        Rect(cover, 600.0f);
        // The handler keeps the fixture's address, so a fixture must stay where it was built; the
        // tests use it as a local variable.
        uiButton.onClick = [this] { ++clicks; };
        pf::InputState in;
        // The screen has the reference size, so the layout scale is 1 and UI units equal pixels in
        // these tests.
        in.screenWidth = 1080;
        in.screenHeight = 1920;
        s.SetInput(in);
        s.Frame(0.02f);
    }
    static void Rect(pf::GameObject& o, float size) { o.AddComponent<pf::UiRect>().size = {size, size}; }

    // Feeds one frame of pointer input. It starts from the scene's current input so that the
    // screen size set in the constructor is kept. A click takes two calls, one with down and one
    // with up.
    void Pointer(bool down, bool up, Vec2 at) {
        pf::InputState in = s.input();
        in.pointerDown = down;
        in.pointerUp = up;
        in.pointerHeld = down;
        in.pointerPosition = at;
        s.SetInput(in);
        s.Frame(0.02f);
    }
};

// Lies inside the button (340 to 740 across) and inside the larger cover (240 to 840), so
// whichever is on top and takes presses decides the result.
const Vec2 kCentre{540.0f, 960.0f};

struct PressCase {
    const char* name;
    std::function<void(UiFixture&)> setup;
    const char* hit;  // object name the press lands on, or null
    int clicks;
};

class UiPress : public testing::TestWithParam<PressCase> {};

// Asks the hit test directly, then sends a real press and release through frames. The two can
// differ on purpose: an element may take the press without any click following.
TEST_P(UiPress, ReachesTheTopmostElementThatTakesPresses) {
    UiFixture f;
    GetParam().setup(f);
    pf::GameObject* hit = f.s.UiHitTest(kCentre);
    if (GetParam().hit) {
        ASSERT_NE(hit, nullptr);
        EXPECT_EQ(hit->name(), GetParam().hit);
    } else {
        EXPECT_EQ(hit, nullptr);
    }
    f.Pointer(true, false, kCentre);
    EXPECT_EQ(f.s.pointerOverUi(), GetParam().hit != nullptr);
    f.Pointer(false, true, kCentre);
    EXPECT_EQ(f.clicks, GetParam().clicks);
    EXPECT_FALSE(f.s.pointerOverUi()) << "only the press frame reports it";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UiPress,
    testing::Values(
        PressCase{"ACoverWithoutRaycastTargetLetsThePressThrough", [](UiFixture&) {}, "button", 1},
        PressCase{"ABlockingCoverStopsIt", [](UiFixture& f) { f.coverImage.raycastTarget = true; }, "cover", 0},
        PressCase{"AZeroScaledCoverDoesNotBlock",
                  [](UiFixture& f) {
                      f.coverImage.raycastTarget = true;
                      // The zero scale is put on the parent and not on the cover itself, so the
                      // hit test has to take the scale of ancestors into account.
                      f.coverHolder.transform().SetLocalScale(pf::Vec3(0.0f));
                  },
                  "button", 1},
        PressCase{"AnInactiveCoverDoesNotBlock",
                  [](UiFixture& f) {
                      f.coverImage.raycastTarget = true;
                      f.cover.SetActive(false);
                  },
                  "button", 1},
        PressCase{"AZeroScaledScreenHidesItsButton",
                  [](UiFixture& f) { f.screen.transform().SetLocalScale(pf::Vec3(0.0f)); }, nullptr, 0},
        PressCase{"ANonInteractableButtonStillTakesThePressButDoesNotClick",
                  [](UiFixture& f) { f.uiButton.interactable = false; }, "button", 0},
        PressCase{"AnIconOnAButtonClicksTheButton",
                  [](UiFixture& f) {
                      // The icon is on top of the button and is the object hit; the click has to
                      // travel up from it to the UiButton on its parent.
                      pf::GameObject& icon = f.s.CreateObject("icon", &f.button.transform());
                      UiFixture::Rect(icon, 50.0f);
                      icon.AddComponent<pf::UiImage>().raycastTarget = true;
                  },
                  "icon", 1}),
    [](const auto& info) { return info.param.name; });

// A click needs both the press and the release on the button, so each half is tried alone.
TEST(UiPress, AReleaseAwayFromTheButtonDoesNotClick) {
    UiFixture f;
    f.Pointer(true, false, kCentre);
    f.Pointer(false, false, {10.0f, 10.0f});
    f.Pointer(false, true, {10.0f, 10.0f});
    EXPECT_EQ(f.clicks, 0);
    f.Pointer(true, false, {10.0f, 10.0f});  // pressed elsewhere, released on it
    f.Pointer(false, true, kCentre);
    EXPECT_EQ(f.clicks, 0);
}

// The blocker is smaller than the button but covers the tested point, so the order of the two
// canvases alone decides the hit.
TEST(UiPress, AHigherSortOrderCanvasIsOnTop) {
    UiFixture f;
    pf::GameObject& overlay = f.s.CreateObject("overlay");
    overlay.AddComponent<pf::UiCanvas>().sortOrder = 5;
    pf::GameObject& blocker = f.s.CreateObject("blocker", &overlay.transform());
    UiFixture::Rect(blocker, 100.0f);
    blocker.AddComponent<pf::UiImage>().raycastTarget = true;
    pf::GameObject* hit = f.s.UiHitTest(kCentre);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->name(), "blocker");
    // No frame runs before the next hit test, so the order has to be read when the test is made
    // and not kept from earlier.
    overlay.GetComponent<pf::UiCanvas>()->sortOrder = -1;
    hit = f.s.UiHitTest(kCentre);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->name(), "button");
}

// Each step changes a single ancestor of the button and asks again at once, without a frame
// between.
TEST(UiVisible, NeedsActiveObjectsAndNoZeroScaleUpToTheCanvas) {
    UiFixture f;
    const pf::UiRect& rect = *f.button.GetComponent<pf::UiRect>();
    EXPECT_TRUE(rect.Visible());
    // One axis at zero is enough to hide the element, since its rectangle then has no area.
    f.screen.transform().SetLocalScale({0.0f, 1.0f, 1.0f});
    EXPECT_FALSE(rect.Visible());
    // Restores the scale, so that the last check fails or passes on the inactive canvas alone.
    f.screen.transform().SetLocalScale(pf::Vec3(1.0f));
    f.canvas.SetActive(false);
    EXPECT_FALSE(rect.Visible());
}

}  // namespace
