// The end-of-level screen: a card with the run's reward and the two upgrades, then the Next
// Level and Restart buttons.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "content/screens/ScreenBuilders.h"
#include "screens/UiManager.h"
#include "screens/Ui_EndGame.h"

namespace screens {

using pf::Vec2;

namespace {

// An upgrade button: its caption, a coin and the price, and a cover drawn over all of it.
struct UpgradeButton {
    // Both members refer to objects in the scene, so the struct itself can be dropped once they
    // have been handed to Ui_EndGame.
    pf::UiText& price;
    pf::GameObject& cover;
};

// Makes one button centred at x and 170 below the card's middle, and hands back the two parts that
// Ui_EndGame keeps pointers to. The price is written once, from the value passed in.
UpgradeButton BuildUpgradeButton(const ScreenKit& kit, pf::GameObject& card, const std::string& name,
                                 const std::string& priceName, const std::string& coverName, const std::string& caption,
                                 std::int32_t price, float x, std::function<void()> onClick) {
    pf::Scene& scene = kit.scene;
    const Palette& palette = kit.palette;
    const TextLook text = FlowText(palette);
    pf::GameObject& button = Button(scene, name, card, At(Vec2(0.5f), Vec2(x, 170.0f), Vec2(380.0f, 300.0f)),
                                    palette.blue, 36.0f, std::move(onClick))
                                 .gameObject();
    Label(scene, name + "Caption", button, At(Vec2(0.5f, 0.3f), Vec2(0.0f), Vec2(360.0f, 90.0f)), caption, 58.0f, text);
    // The coin spans -130 to -60 and the price box -60 to 140 about the button's middle, so
    // widening either makes them overlap.
    Image(scene, name + "Coin", button, At(Vec2(0.5f, 0.7f), Vec2(-95.0f, 0.0f), Vec2(70.0f)), palette.gold, 0.0f,
          pf::UiImage::Icon::Coin);
    pf::UiText& priceText =
        Label(scene, priceName, button, At(Vec2(0.5f, 0.7f), Vec2(40.0f, 0.0f), Vec2(200.0f, 90.0f)),
              std::to_string(price), 64.0f, {palette.gold, palette.outline});
    // Created after the caption, coin and price, since later siblings draw over earlier ones. The
    // lock is the cover's child, so switching the cover switches both.
    pf::UiImage& cover = Image(scene, coverName, button, Fill(), palette.cover, 36.0f);
    Image(scene, coverName + "Lock", cover.gameObject(), At(Vec2(0.5f), Vec2(0.0f), Vec2(110.0f)), palette.text, 0.0f,
          pf::UiImage::Icon::Lock);
    return {priceText, cover.gameObject()};
}

}  // namespace

Ui_EndGame& BuildEndScreen(const ScreenKit& kit, UiManager& manager) {
    const auto& [scene, tuning, palette, canvas] = kit;
    const DataReader look = tuning.Object("Ui_EndGame");
    const TextLook text = FlowText(palette);

    // Hidden until the first End.
    Ui_EndGame& end = AddScreen<Ui_EndGame>(kit, "Ui_EndGame", false);
    pf::GameObject& screen = end.gameObject();
    // Both prices have to be read before the buttons are built, because the button texts are made
    // from these fields.
    end.incomeCurrency = look.Int("incomeCurrency", 0, 1000000000);
    end.rateCurrency = look.Int("rateCurrency", 0, 1000000000);
    // The first child of the screen, so it lies under the card and the buttons.
    Image(scene, "EndDim", screen, Fill(), look.Color("dimColor"));

    pf::GameObject& card =
        Image(scene, "EndCard", screen, At(Vec2(0.5f, 0.42f), Vec2(0.0f), Vec2(880.0f, 860.0f)), palette.card, 48.0f)
            .gameObject();
    Label(scene, "EndTitleText", card, At(Vec2(0.5f, 0.0f), Vec2(0.0f, 110.0f), Vec2(800.0f, 110.0f)), "LEVEL COMPLETE",
          76.0f, text);
    Image(scene, "LevelRewardCoin", card, At(Vec2(0.5f, 0.0f), Vec2(-190.0f, 270.0f), Vec2(110.0f)), palette.gold, 0.0f,
          pf::UiImage::Icon::Coin);
    end.levelRewardText =
        &Label(scene, "LevelRewardText", card, At(Vec2(0.5f, 0.0f), Vec2(60.0f, 270.0f), Vec2(420.0f, 150.0f)), "$0",
               110.0f, {palette.gold, palette.outline});
    // At 380 wide and centred 205 to either side, the two buttons leave 30 between them and 45 to
    // the card's edges.
    const UpgradeButton income =
        BuildUpgradeButton(kit, card, "IncomeUpgradeButton", "IncomeCostText", "IncomeCover", "INCOME",
                           end.incomeCurrency, -205.0f, [&end] { end.SetIncomeLevel(); });
    const UpgradeButton rate = BuildUpgradeButton(kit, card, "FireRateUpgradeButton", "RateCostText", "RateCover",
                                                  "FIRE RATE", end.rateCurrency, 205.0f, [&end] { end.SetFireRate(); });
    // The address of a reference is that of its target, so these point at the scene's objects and
    // stay good after income and rate go out of scope.
    end.incomeCurrencyText = &income.price;
    end.rateCurrencyText = &rate.price;
    end.incomeButtonBlockObject = &income.cover;
    end.rateButtonBlockObject = &rate.cover;

    // Next and Restart hang on the screen but share the card's 0.42 anchor, which keeps their
    // spacing on any screen height: the card ends 430 below the anchor, Next spans 490 to 670 and
    // Restart 720 to 860.
    pf::GameObject& next =
        Button(scene, "NextLevelButton", screen, At(Vec2(0.5f, 0.42f), Vec2(0.0f, 580.0f), Vec2(720.0f, 180.0f)),
               palette.green, 48.0f, [&manager] { manager.OnClickNextLevel(); })
            .gameObject();
    Label(scene, "NextLevelText", next, At(Vec2(0.5f), Vec2(0.0f), Vec2(700.0f, 150.0f)), "NEXT LEVEL", 80.0f, text);
    pf::GameObject& restart =
        Button(scene, "RestartButton", screen, At(Vec2(0.5f, 0.42f), Vec2(0.0f, 790.0f), Vec2(420.0f, 140.0f)),
               palette.grey, 40.0f, [&manager] { manager.OnClickRestart(); })
            .gameObject();
    Label(scene, "RestartText", restart, At(Vec2(0.5f), Vec2(0.0f), Vec2(400.0f, 110.0f)), "RESTART", 60.0f, text);
    return end;
}

}  // namespace screens
