// The layout of the merge and inventory screens on phones of several shapes: buttons big
// enough for a thumb, readable text, clear of the notch and the home bar, the bottom bar's
// buttons apart from one another.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/Ui.h"
#include "screens/TutorialPointer.h"
#include "screens/GameSceneFixture.h"

namespace {

struct Shape {
    int width;
    int height;
};

class ScreenLayoutTest : public screens_test::GameSceneTest, public ::testing::WithParamInterface<Shape> {
protected:
    void SetUp() override {
        input_.screenWidth = GetParam().width;
        input_.screenHeight = GetParam().height;
        Launch();
        // Lay both screens out as when they are up.
        for (const char* screen : {"Ui_Merge", "Ui_Inventory"}) Object(screen).transform().SetLocalScale(pf::Vec3(1.0f));
    }
    std::vector<pf::GameObject*> Under(const char* screen) {
        std::vector<pf::GameObject*> out;
        for (auto* rect : Object(screen).GetComponentsInChildren<pf::UiRect>()) out.push_back(&rect->gameObject());
        return out;
    }
    pf::ScreenRect RectOf(pf::GameObject& o) {
        return o.GetComponent<pf::UiRect>()->Rect(input_.screenWidth, input_.screenHeight);
    }
    bool FillsTheScreen(const pf::ScreenRect& r) {
        return r.min.x <= 0.5f && r.min.y <= 0.5f && r.max.x >= input_.screenWidth - 0.5f &&
               r.max.y >= input_.screenHeight - 0.5f;
    }
};

TEST_P(ScreenLayoutTest, ButtonsAndTextFitThePhone) {
    const float w = static_cast<float>(input_.screenWidth);
    const float h = static_cast<float>(input_.screenHeight);
    // The width of the portrait layout: the whole width on a phone, less on a wide tablet,
    // whose extra width the layout leaves at the sides.
    const float layoutWidth = pf::kUiReferenceWidth * std::min(w / pf::kUiReferenceWidth, h / pf::kUiReferenceHeight);
    int buttons = 0;
    for (const char* screen : {"Ui_Merge", "Ui_Inventory"}) {
        for (pf::GameObject* o : Under(screen)) {
            const bool drawn = o->GetComponent<pf::UiImage>() || o->GetComponent<pf::UiText>();
            const pf::ScreenRect r = RectOf(*o);
            // The hands are placed on their targets while shown (TutorialPointerTest).
            if (!drawn || FillsTheScreen(r) || o->GetComponent<TutorialPointer>()) continue;
            SCOPED_TRACE(o->name());
            if (o->GetComponent<pf::UiButton>()) {
                ++buttons;
                EXPECT_GE(r.size().y, 0.12f * layoutWidth - 0.5f) << "too low for a thumb";
            }
            if (auto* text = o->GetComponent<pf::UiText>()) {
                EXPECT_GE(text->fontSize, 0.03f * pf::kUiReferenceHeight - 0.5f) << "too small to read";
            }
            EXPECT_GE(r.min.y, 0.05f * h) << "under the notch";
            EXPECT_LE(r.max.y, 0.97f * h) << "under the home bar";
            EXPECT_GE(r.min.x, 0.0f);
            EXPECT_LE(r.max.x, w);
        }
    }
    EXPECT_EQ(buttons, 9);  // four on the bar, EQUIP on the new-item panel, four on the inventory
}

TEST_P(ScreenLayoutTest, TheBarsButtonsAreApartAndBattleIsTheWidestAndLowest) {
    const char* bar[] = {"BuyCaseButton", "BuyGunButton", "InventoryButton", "BattleButton"};
    const pf::ScreenRect battle = RectOf(Object("BattleButton"));
    for (const char* a : bar) {
        const pf::ScreenRect ra = RectOf(Object(a));
        for (const char* b : bar) {
            if (a == b) continue;
            const pf::ScreenRect rb = RectOf(Object(b));
            const bool overlap = ra.min.x < rb.max.x && rb.min.x < ra.max.x && ra.min.y < rb.max.y && rb.min.y < ra.max.y;
            EXPECT_FALSE(overlap) << a << " overlaps " << b;
        }
        if (a != bar[3]) {
            EXPECT_GT(battle.size().x, ra.size().x) << a;
            EXPECT_GT(battle.min.y, ra.min.y) << a;
        }
    }
}

TEST_P(ScreenLayoutTest, TheInventorysButtonsAndTextsAreApart) {
    const char* names[] = {"PreviousGunButton", "NextGunButton", "EquipGunButton", "InventoryBackButton",
                           "InventoryGunNameText", "InventoryGunPlaceText", "InventoryLevelMarks"};
    for (const char* a : names)
        for (const char* b : names) {
            if (a == b) continue;
            const pf::ScreenRect ra = RectOf(Object(a)), rb = RectOf(Object(b));
            const bool overlap = ra.min.x < rb.max.x && rb.min.x < ra.max.x && ra.min.y < rb.max.y && rb.min.y < ra.max.y;
            EXPECT_FALSE(overlap) << a << " overlaps " << b;
        }
    EXPECT_GT(RectOf(Object("EquipGunButton")).size().x, RectOf(Object("InventoryBackButton")).size().x);
}

INSTANTIATE_TEST_SUITE_P(Phones, ScreenLayoutTest,
                         ::testing::Values(Shape{540, 960}, Shape{1080, 1920}, Shape{1080, 2340}, Shape{1440, 3200},
                                           Shape{1536, 2048}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
