// The merge screen: the level marks and the run's stats at the top left, the bottom bar with
// its four buttons (the Battle button widest, lowest, in the thumb zone), and the new-item
// panel, which takes the bar's place while it is open.
//
// The tutorials' dim panel is the first child of the screen (it dims the board, not the
// buttons to press) and their hands and texts the last. Only BattleButtonBlock takes
// presses; the covers, the panel, the grey look, the hands and the texts let them through.

#include <array>
#include <string>
#include <utility>

#include "armory/GunManager.h"
#include "content/screens/ScreenBuilders.h"
#include "screens/Ui_Merge.h"

namespace screens {

using pf::Vec2;

namespace {

// A dim lock over a button the player cannot afford. It takes no presses: the press still
// reaches the button, whose purchase then refuses.
pf::GameObject& Cover(const ScreenKit& kit, const std::string& name, pf::GameObject& button, const DataReader& look) {
    pf::UiImage& cover = Image(kit.scene, name, button, Fill(), look.Color("coverColor"), kCornerRadius);
    Image(kit.scene, name + "Lock", cover.gameObject(), At(Vec2(0.5f), Vec2(0.0f), Vec2(96.0f)), kit.palette.text, 0.0f,
          pf::UiImage::Icon::Lock);
    cover.gameObject().SetActive(false);
    return cover.gameObject();
}

// Below the level card, over the table's far edge, a card with the stats the next run starts
// with: a caption and its value on each line. It is placed at a share of the screen's height,
// as the world seen through the merge camera is: between the foot of the gun's stand and the
// cases in the board's far row, on short phones and tall ones.
void BuildRunStats(const ScreenKit& kit, pf::GameObject& screen, const DataReader& look, Ui_Merge& ui) {
    pf::Scene& scene = kit.scene;
    const TextLook text = ArmoryText(kit.palette);
    constexpr float kInset = 20.0f, kLine = kLabelSize, kStep = 80.0f, kPad = 9.0f;
    // The caption column holds RANGE at full size, the value column a two-digit range.
    constexpr float kCaptionWidth = 340.0f, kValueWidth = 250.0f;
    constexpr float kMiddleAt = 0.341f;  // of the screen's height, from the top
    const Vec2 size(2.0f * kInset + kCaptionWidth + kValueWidth, 2.0f * kPad + kStep + kLine);
    pf::GameObject& card =
        Image(scene, "RunStats", screen, At(Vec2(0.0f, kMiddleAt), Vec2(40.0f, 0.0f), size, Vec2(0.0f, 0.5f)),
              kit.palette.infoCard, 28.0f)
            .gameObject();
    const TextLook caption{look.Color("runStatsCaptionColor"), text.outline};
    const std::array<std::pair<const char*, const char*>, 2> lines{
        {{"runRateLabel", "RunFireRate"}, {"runRangeLabel", "RunFireRange"}}};
    std::array<pf::UiText*, 2> values{};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const float y = kPad + kStep * static_cast<float>(i);
        Label(scene, std::string(lines[i].second) + "Label", card,
              At(Vec2(0.0f), Vec2(kInset, y), Vec2(kCaptionWidth, kLine), Vec2(0.0f)), look.String(lines[i].first),
              kLine, caption, pf::UiText::Align::Left);
        values[i] = &Label(scene, std::string(lines[i].second) + "Text", card,
                           At(Vec2(0.0f), Vec2(kInset + kCaptionWidth, y), Vec2(kValueWidth, kLine), Vec2(0.0f)), "",
                           kLine, text, pf::UiText::Align::Left);
    }
    ui.runFireRateText = values[0];
    ui.runFireRangeText = values[1];
    ui.bulletSpeed = kit.tuning.Object("Bullet").Float("speed", 0.1f, 500.0f);
}

}  // namespace

Ui_Merge& BuildMergeScreen(const ScreenKit& kit, const ScreenDeps& deps, TutorialManager& tutorial) {
    const auto& [scene, tuning, palette, canvas] = kit;
    const DataReader look = tuning.Object("Ui_Merge");
    const TextLook text = ArmoryText(palette);

    // Hidden: the title screen is the one up when the game starts.
    Ui_Merge& ui = AddScreen<Ui_Merge>(kit, "Ui_Merge", false);
    pf::GameObject& screen = ui.gameObject();

    BuildTutorialPanel(kit, screen, tutorial);
    AttachLevelMarks(BuildLevelMarks(kit, screen, "Merge", "MergeGunLevelText"), ui);
    BuildRunStats(kit, screen, look, ui);

    // The bottom bar, from the bottom up: Battle, Inventory, then the two purchases.
    pf::GameObject& bar = Element(scene, "BottomBar", screen, Fill());
    const Vec2 bottom(0.5f, 1.0f);

    const Place battlePlace = At(bottom, Vec2(0.0f, -kBottomMargin), Vec2(1000.0f, 190.0f), Vec2(0.5f, 1.0f));
    pf::UiButton& battle = Button(scene, "BattleButton", bar, battlePlace, look.Color("battleColor"), kCornerRadius,
                                  [&ui] { ui.BattleButtonClick(); });
    Label(scene, "BattleLabel", battle.gameObject(), Fill(), look.String("battleLabel"), 80.0f, text);
    BuildBattleLock(kit, bar, battlePlace, tutorial);

    pf::UiButton& inventory =
        Button(scene, "InventoryButton", bar,
               At(bottom, Vec2(0.0f, -kBottomMargin - 214.0f), Vec2(600.0f, 140.0f), Vec2(0.5f, 1.0f)),
               look.Color("inventoryColor"), kCornerRadius, [&ui] { ui.InventoryButtonClick(); });
    Label(scene, "InventoryLabel", inventory.gameObject(), Fill(), look.String("inventoryLabel"), kLabelSize, text);
    ui.inventoryButton = &inventory.gameObject();

    const Vec2 buySize(488.0f, 220.0f);
    const float buyLift = kBottomMargin + 378.0f;  // from the screen's bottom edge
    const Place labelPlace = At(Vec2(0.5f, 0.0f), Vec2(0.0f, 34.0f), Vec2(460.0f, kLabelSize), Vec2(0.5f, 0.0f));
    const Place pricePlace = At(Vec2(0.5f, 0.0f), Vec2(0.0f, 128.0f), Vec2(460.0f, 64.0f), Vec2(0.5f, 0.0f));

    pf::UiButton& buyCase =
        Button(scene, "BuyCaseButton", bar, At(bottom, Vec2(-12.0f, -buyLift), buySize, Vec2(1.0f, 1.0f)),
               palette.deepGreen, kCornerRadius, [&ui] { ui.BuyCaseButtonClick(); });
    Label(scene, "BuyCaseLabel", buyCase.gameObject(), labelPlace, look.String("buyCaseLabel"), kLabelSize, text);
    ui.costText = &Label(scene, "CostText", buyCase.gameObject(), pricePlace, "$0", 64.0f, text);
    ui.buyButtonCloseImage = &Cover(kit, "BuyCaseCover", buyCase.gameObject(), look);

    pf::UiButton& buyGun =
        Button(scene, "BuyGunButton", bar, At(bottom, Vec2(12.0f, -buyLift), buySize, Vec2(0.0f, 1.0f)),
               look.Color("buyGunColor"), kCornerRadius, [&ui] { ui.BuyGunButtonClick(); });
    Label(scene, "BuyGunLabel", buyGun.gameObject(), labelPlace, look.String("buyGunLabel"), kLabelSize, text);
    ui.buyGunCostText = &Label(scene, "BuyGunCostText", buyGun.gameObject(), pricePlace, "$0", 64.0f, text);
    ui.buyGunCloseImage = &Cover(kit, "BuyGunCover", buyGun.gameObject(), look);

    // The bar as a whole gives way to the new-item panel (the Inventory button inside it
    // keeps its own state, which the gun collection sets).
    ui.closedObjects = {&bar};

    // The new-item panel: a card in the bar's place with the two gains and EQUIP, the only
    // way to close it.
    const Vec2 top(0.5f, 0.0f);
    pf::GameObject& card = Image(scene, "NewItemPanel", screen,
                                 At(bottom, Vec2(0.0f, -kBottomMargin), Vec2(900.0f, 620.0f), Vec2(0.5f, 1.0f)),
                                 look.Color("newItemCardColor"), 40.0f)
                               .gameObject();
    Label(scene, "NewItemTitle", card, At(top, Vec2(0.0f, 50.0f), Vec2(820.0f, 80.0f), top),
          look.String("newItemTitle"), 80.0f, text);
    ui.newPartFireRate = &Label(scene, "NewPartFireRateText", card,
                                At(top, Vec2(0.0f, 180.0f), Vec2(820.0f, 64.0f), top), "", 64.0f, text);
    ui.newPartFireRange = &Label(scene, "NewPartFireRangeText", card,
                                 At(top, Vec2(0.0f, 290.0f), Vec2(820.0f, 64.0f), top), "", 64.0f, text);
    pf::UiButton& equip =
        Button(scene, "EquipPartButton", card, At(bottom, Vec2(0.0f, -50.0f), Vec2(560.0f, 170.0f), bottom),
               palette.deepGreen, kCornerRadius, [&guns = deps.gunManager] { guns.EquipButton(); });
    Label(scene, "EquipPartLabel", equip.gameObject(), Fill(), look.String("equipLabel"), 72.0f, text);
    card.SetActive(false);
    ui.newItemPanel = &card;

    // Over everything: the tutorials' hands and texts, the lines just above the purchases.
    const auto rectOf = [](const pf::UiButton& button) -> const pf::UiRect& {
        return *button.gameObject().GetComponent<pf::UiRect>();
    };
    BuildTutorialHands(kit, screen, tutorial, {rectOf(buyCase), rectOf(battle), rectOf(equip)},
                       buyLift + buySize.y + 8.0f);
    return ui;
}

}  // namespace screens
