// The merge screen, the inventory screen and the tutorials: their layout under the canvas
// and their bindings to the managers.
//
// Layout is in reference units (1080 x 1920, +y down). Buttons are at least 130 units tall
// (12 % of the width), text at least 58 units (3 % of the height), and nothing sits in the
// top 5 % or the bottom 3 % of the screen, where phones keep their notches and bars (see
// kTopMargin and kBottomMargin for taller phones). The merge screen
// keeps its four buttons in a bottom bar (the Battle button widest, lowest, in the thumb
// zone); the new-item panel takes the bar's place while it is open.
//
// Draw order is tree order, so the tutorial's dim panel is the first child of the merge
// screen (it dims the board, not the buttons to press) and the pointers and texts are the
// last. Only BattleButtonBlock takes presses; the covers, the panel, the grey look, the
// pointers and the texts let them through.

#include <array>
#include <string>
#include <vector>

#include "armory/GunManager.h"
#include "armory/MergeItem.h"
#include "armory/MergeManager.h"
#include "flow/PlayerProgress.h"
#include "content/ScreenObjects.h"
#include "platform/Render.h"
#include "platform/Ui.h"
#include "screens/TutorialManager.h"
#include "screens/TutorialPointer.h"
#include "screens/UiManager.h"
#include "screens/Ui_EndGame.h"
#include "screens/Ui_Game.h"
#include "screens/Ui_Inventory.h"
#include "screens/Ui_Menu.h"
#include "screens/Ui_Merge.h"

namespace {

using pf::Vec2;

constexpr float kLabelSize = 58.0f;  // the smallest text on these screens
constexpr float kCornerRadius = 36.0f;
constexpr int kMarksPerRow = 5;
// Clear of the notch and of the home bar on the tallest phones (about 21:9), whose extra
// height the anchors at the top and bottom edges reach.
constexpr float kTopMargin = 140.0f;
constexpr float kBottomMargin = 90.0f;

struct Place {
    Vec2 anchorMin{0.5f};
    Vec2 anchorMax{0.5f};
    Vec2 pivot{0.5f};
    Vec2 offset{0.0f};
    Vec2 size{100.0f};
};

// A rectangle of `size` at one anchor point.
Place At(Vec2 anchor, Vec2 pivot, Vec2 offset, Vec2 size) { return {anchor, anchor, pivot, offset, size}; }
// The whole of the parent rectangle.
Place Fill() { return {Vec2(0.0f), Vec2(1.0f), Vec2(0.5f), Vec2(0.0f), Vec2(0.0f)}; }

pf::GameObject& MakeRect(pf::Scene& scene, const std::string& name, pf::GameObject& parent, const Place& place) {
    pf::GameObject& object = scene.CreateObject(name, &parent.transform());
    auto& rect = object.AddComponent<pf::UiRect>();
    rect.anchorMin = place.anchorMin;
    rect.anchorMax = place.anchorMax;
    rect.pivot = place.pivot;
    rect.offset = place.offset;
    rect.size = place.size;
    return object;
}

pf::UiImage& MakeImage(pf::Scene& scene, const std::string& name, pf::GameObject& parent, const Place& place,
                       const pf::Color& color, float cornerRadius = 0.0f,
                       pf::UiImage::Icon icon = pf::UiImage::Icon::None) {
    auto& image = MakeRect(scene, name, parent, place).AddComponent<pf::UiImage>();
    image.color = color;
    image.cornerRadius = cornerRadius;
    image.icon = icon;
    return image;
}

struct TextLook {
    pf::Color color{1.0f};
    pf::Color outline{0.0f, 0.0f, 0.0f, 0.0f};
};

pf::UiText& MakeText(pf::Scene& scene, const std::string& name, pf::GameObject& parent, const Place& place,
                     const std::string& text, float fontSize, const TextLook& look,
                     pf::UiText::Align align = pf::UiText::Align::Center) {
    auto& label = MakeRect(scene, name, parent, place).AddComponent<pf::UiText>();
    label.text = text;
    label.fontSize = fontSize;
    label.color = look.color;
    label.outline = look.outline;
    label.align = align;
    return label;
}

pf::UiButton& MakeButton(pf::Scene& scene, const std::string& name, pf::GameObject& parent, const Place& place,
                         const pf::Color& color) {
    pf::UiImage& image = MakeImage(scene, name, parent, place, color, kCornerRadius);
    image.raycastTarget = true;
    return image.gameObject().AddComponent<pf::UiButton>();
}

// A dim lock over a button the player cannot afford. It takes no presses: the press still
// reaches the button, whose purchase then refuses.
pf::GameObject& MakeCover(pf::Scene& scene, const std::string& name, pf::GameObject& button, const pf::Color& color,
                          const pf::Color& lockColor) {
    pf::UiImage& cover = MakeImage(scene, name, button, Fill(), color, kCornerRadius);
    MakeImage(scene, name + "Lock", cover.gameObject(), At(Vec2(0.5f), Vec2(0.5f), Vec2(0.0f), Vec2(96.0f)), lockColor,
              0.0f, pf::UiImage::Icon::Lock);
    cover.gameObject().SetActive(false);
    return cover.gameObject();
}

struct MarkRows {
    std::array<std::vector<pf::GameObject*>, 4> rows;  // sight, magazine, suppressor, grip
    pf::UiText* label = nullptr;
};

// The card of level marks in the top left corner: "Lv.N" over four rows of five pips, each
// pip an empty socket with its mark inside.
MarkRows MakeMarks(pf::Scene& scene, const std::string& prefix, const std::string& labelName,
                   pf::GameObject& screen, const DataReader& look, const TextLook& text) {
    constexpr float kPip = 52.0f, kPipStep = 70.0f, kRowStep = 64.0f, kFirstRow = 130.0f, kInset = 40.0f;
    const Vec2 cardSize(2.0f * kInset + (kMarksPerRow - 1) * kPipStep + kPip, kFirstRow + 3.0f * kRowStep + 50.0f);
    pf::UiImage& card = MakeImage(scene, prefix + "LevelMarks", screen,
                                  At(Vec2(0.0f), Vec2(0.0f), Vec2(40.0f, kTopMargin), cardSize),
                                  look.Color("marksCardColor"), 28.0f);
    MarkRows marks;
    marks.label = &MakeText(scene, labelName, card.gameObject(),
                            At(Vec2(0.0f), Vec2(0.0f), Vec2(kInset, 24.0f), Vec2(cardSize.x - 2.0f * kInset, 64.0f)),
                            "Lv.0", 64.0f, text, pf::UiText::Align::Left);

    const DataReader rowColors = look.Object("markColors");
    const std::array<const char*, 4> kinds{"Sight", "Magazine", "Suppressor", "Grip"};
    const std::array<const char*, 4> keys{"sight", "magazine", "suppressor", "grip"};
    for (std::size_t row = 0; row < kinds.size(); ++row) {
        const pf::Color color = rowColors.Color(keys[row]);
        for (int i = 0; i < kMarksPerRow; ++i) {
            const Vec2 centre(kInset + kPip * 0.5f + i * kPipStep, kFirstRow + row * kRowStep);
            const std::string name = prefix + kinds[row] + "Mark" + std::to_string(i);
            pf::UiImage& socket = MakeImage(scene, name + "Socket", card.gameObject(),
                                            At(Vec2(0.0f), Vec2(0.5f), centre, Vec2(kPip)),
                                            look.Color("markSocketColor"), kPip * 0.5f);
            pf::UiImage& mark = MakeImage(scene, name, socket.gameObject(), At(Vec2(0.5f), Vec2(0.5f), Vec2(0.0f),
                                                                              Vec2(kPip - 14.0f)),
                                          color, (kPip - 14.0f) * 0.5f);
            mark.gameObject().SetActive(false);
            marks.rows[row].push_back(&mark.gameObject());
        }
    }
    return marks;
}

TextLook ReadTextLook(const DataReader& look) { return {look.Color("textColor"), look.Color("textOutline")}; }

// Below the level card, over the table's far edge, a card with the stats the next run starts
// with: a caption and its value on each line. It is placed at a share of the screen's height,
// as the world seen through the merge camera is: between the foot of the gun's stand and the
// cases in the board's far row, on short phones and tall ones.
void BuildRunStats(pf::Scene& scene, const DataReader& tuning, Ui_Merge& ui, pf::GameObject& screen,
                   const DataReader& look, const TextLook& text) {
    constexpr float kInset = 20.0f, kLine = kLabelSize, kStep = 80.0f, kPad = 9.0f;
    // The caption column holds RANGE at full size, the value column a two-digit range.
    constexpr float kCaptionWidth = 340.0f, kValueWidth = 250.0f;
    constexpr float kMiddleAt = 0.341f;  // of the screen's height, from the top
    const Vec2 size(2.0f * kInset + kCaptionWidth + kValueWidth, 2.0f * kPad + kStep + kLine);
    pf::UiImage& card = MakeImage(scene, "RunStats", screen,
                                  At(Vec2(0.0f, kMiddleAt), Vec2(0.0f, 0.5f), Vec2(40.0f, 0.0f), size),
                                  look.Color("runStatsCardColor"), 28.0f);
    const TextLook caption{look.Color("runStatsCaptionColor"), text.outline};
    const std::array<std::pair<const char*, const char*>, 2> lines{
        {{"runRateLabel", "RunFireRate"}, {"runRangeLabel", "RunFireRange"}}};
    std::array<pf::UiText*, 2> values{};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const float y = kPad + kStep * static_cast<float>(i);
        MakeText(scene, std::string(lines[i].second) + "Label", card.gameObject(),
                 At(Vec2(0.0f), Vec2(0.0f), Vec2(kInset, y), Vec2(kCaptionWidth, kLine)), look.String(lines[i].first),
                 kLine, caption, pf::UiText::Align::Left);
        values[i] = &MakeText(scene, std::string(lines[i].second) + "Text", card.gameObject(),
                              At(Vec2(0.0f), Vec2(0.0f), Vec2(kInset + kCaptionWidth, y), Vec2(kValueWidth, kLine)), "",
                              kLine, text, pf::UiText::Align::Left);
    }
    ui.runFireRateText = values[0];
    ui.runFireRangeText = values[1];
    ui.bulletSpeed = tuning.Object("Bullet").Float("speed", 0.1f, 500.0f);
}

void BuildMergeScreen(pf::Scene& scene, const DataReader& tuning, Ui_Merge& ui, pf::GameObject& screen,
                      TutorialManager& tutorial) {
    const DataReader look = tuning.Object("Ui_Merge");
    const DataReader tutorialLook = tuning.Object("TutorialManager");
    const TextLook text = ReadTextLook(look);

    // Behind the buttons: the tutorials' dim panel.
    pf::UiImage& panel = MakeImage(scene, "TutorialPanel", screen, Fill(), tutorialLook.Color("panelColor"));
    panel.gameObject().SetActive(false);
    tutorial.tutorialPanel = &panel.gameObject();

    MarkRows marks = MakeMarks(scene, "Merge", "MergeGunLevelText", screen, look, text);
    ui.sightLevelUIObjects = marks.rows[0];
    ui.magazineLevelUIObjects = marks.rows[1];
    ui.supressorLevelUIObjects = marks.rows[2];
    ui.gripLevelUIObjects = marks.rows[3];
    ui.gunLevelText = marks.label;
    BuildRunStats(scene, tuning, ui, screen, look, text);

    // The bottom bar, from the bottom up: Battle, Inventory, then the two purchases.
    pf::GameObject& bar = MakeRect(scene, "BottomBar", screen, Fill());
    const Vec2 bottom(0.5f, 1.0f);
    const pf::Color cover = look.Color("coverColor");
    const pf::Color lock = look.Color("lockColor");

    const Place battlePlace = At(bottom, Vec2(0.5f, 1.0f), Vec2(0.0f, -kBottomMargin), Vec2(1000.0f, 190.0f));
    pf::UiButton& battle = MakeButton(scene, "BattleButton", bar, battlePlace, look.Color("battleColor"));
    MakeText(scene, "BattleLabel", battle.gameObject(), Fill(), look.String("battleLabel"), 80.0f, text);
    // The grey look and the block lie over the Battle button as its next siblings, not as
    // its children: a press on a button's child counts as a press on the button.
    pf::UiImage& grey = MakeImage(scene, "BattleButtonGrey", bar, battlePlace, tutorialLook.Color("battleGreyColor"),
                                  kCornerRadius);
    grey.gameObject().SetActive(false);
    // The one cover that stops presses: while it is up, Battle cannot be pressed.
    pf::UiImage& block = MakeImage(scene, "BattleButtonBlock", bar, battlePlace,
                                   tutorialLook.Color("battleBlockColor"), kCornerRadius);
    block.raycastTarget = true;
    block.gameObject().SetActive(false);
    tutorial.battleButtonGrey = &grey.gameObject();
    tutorial.battleButtonBlock = &block.gameObject();

    pf::UiButton& inventory = MakeButton(scene, "InventoryButton", bar,
                                         At(bottom, Vec2(0.5f, 1.0f), Vec2(0.0f, -kBottomMargin - 214.0f), Vec2(600.0f, 140.0f)),
                                         look.Color("inventoryColor"));
    MakeText(scene, "InventoryLabel", inventory.gameObject(), Fill(), look.String("inventoryLabel"), kLabelSize, text);
    ui.inventoryButton = &inventory.gameObject();

    const Vec2 buySize(488.0f, 220.0f);
    const float buyLift = kBottomMargin + 378.0f;  // from the screen's bottom edge
    const Place labelPlace = At(Vec2(0.5f, 0.0f), Vec2(0.5f, 0.0f), Vec2(0.0f, 34.0f), Vec2(460.0f, kLabelSize));
    const Place pricePlace = At(Vec2(0.5f, 0.0f), Vec2(0.5f, 0.0f), Vec2(0.0f, 128.0f), Vec2(460.0f, 64.0f));

    pf::UiButton& buyCase = MakeButton(scene, "BuyCaseButton", bar,
                                       At(bottom, Vec2(1.0f, 1.0f), Vec2(-12.0f, -buyLift), buySize),
                                       look.Color("buyCaseColor"));
    MakeText(scene, "BuyCaseLabel", buyCase.gameObject(), labelPlace, look.String("buyCaseLabel"), kLabelSize, text);
    ui.costText = &MakeText(scene, "CostText", buyCase.gameObject(), pricePlace, "$0", 64.0f, text);
    ui.buyButtonCloseImage = &MakeCover(scene, "BuyCaseCover", buyCase.gameObject(), cover, lock);

    pf::UiButton& buyGun = MakeButton(scene, "BuyGunButton", bar,
                                      At(bottom, Vec2(0.0f, 1.0f), Vec2(12.0f, -buyLift), buySize),
                                      look.Color("buyGunColor"));
    MakeText(scene, "BuyGunLabel", buyGun.gameObject(), labelPlace, look.String("buyGunLabel"), kLabelSize, text);
    ui.buyGunCostText = &MakeText(scene, "BuyGunCostText", buyGun.gameObject(), pricePlace, "$0", 64.0f, text);
    ui.buyGunCloseImage = &MakeCover(scene, "BuyGunCover", buyGun.gameObject(), cover, lock);

    // The bar as a whole gives way to the new-item panel (the Inventory button inside it
    // keeps its own state, which the gun collection sets).
    ui.closedObjects = {&bar};

    // The new-item panel: a card in the bar's place with the two gains and EQUIP.
    pf::UiImage& card = MakeImage(scene, "NewItemPanel", screen,
                                  At(bottom, Vec2(0.5f, 1.0f), Vec2(0.0f, -kBottomMargin), Vec2(900.0f, 620.0f)),
                                  look.Color("newItemCardColor"), 40.0f);
    MakeText(scene, "NewItemTitle", card.gameObject(), At(Vec2(0.5f, 0.0f), Vec2(0.5f, 0.0f), Vec2(0.0f, 50.0f),
                                                            Vec2(820.0f, 80.0f)),
             look.String("newItemTitle"), 80.0f, text);
    ui.newPartFireRate = &MakeText(scene, "NewPartFireRateText", card.gameObject(),
                                   At(Vec2(0.5f, 0.0f), Vec2(0.5f, 0.0f), Vec2(0.0f, 180.0f), Vec2(820.0f, 64.0f)),
                                   "", 64.0f, text);
    ui.newPartFireRange = &MakeText(scene, "NewPartFireRangeText", card.gameObject(),
                                    At(Vec2(0.5f, 0.0f), Vec2(0.5f, 0.0f), Vec2(0.0f, 290.0f), Vec2(820.0f, 64.0f)),
                                    "", 64.0f, text);
    pf::UiButton& equip = MakeButton(scene, "EquipPartButton", card.gameObject(),
                                     At(Vec2(0.5f, 1.0f), Vec2(0.5f, 1.0f), Vec2(0.0f, -50.0f), Vec2(560.0f, 170.0f)),
                                     look.Color("equipColor"));
    MakeText(scene, "EquipPartLabel", equip.gameObject(), Fill(), look.String("equipLabel"), 72.0f, text);
    card.gameObject().SetActive(false);
    ui.newItemPanel = &card.gameObject();

    // Over everything: the tutorials' hands and texts.
    const TextLook tutorialText = ReadTextLook(tutorialLook);
    const float glide = tutorialLook.Float("glideSeconds", 0.2f, 10.0f);
    for (int i = 0; i < 5; ++i) {
        pf::UiImage& hand = MakeImage(scene, "TutorialPointer" + std::to_string(i), screen,
                                      // pivot: the tip of the pointing finger
                                      At(Vec2(0.0f), Vec2(0.44f, 0.1f), Vec2(0.0f), Vec2(150.0f)),
                                      tutorialLook.Color("pointerColor"), 0.0f, pf::UiImage::Icon::Hand);
        hand.gameObject().AddComponent<TutorialPointer>().glideSeconds = glide;
        hand.gameObject().SetActive(false);
        tutorial.tutorialObjects.push_back(&hand.gameObject());
    }
    // The lessons' lines stand just above the purchase buttons, over the board's near row:
    // the cases of the first lessons stand in the far row, and the hands glide from there.
    const std::array<const char*, 4> textKeys{"buyText", "openCaseText", "battleText", "mergeText"};
    constexpr float kTextLine = 64.0f, kTextStep = 84.0f;
    const float aboveBar = buyLift + buySize.y + 8.0f;
    for (std::size_t i = 0; i < textKeys.size(); ++i) {
        const std::vector<std::string> lines = tutorialLook.Strings(textKeys[i]);
        if (lines.empty() || lines.size() > 2) tutorialLook.Fail(textKeys[i], "needs one or two lines");
        pf::GameObject& holder = MakeRect(scene, "TutorialText" + std::to_string(i), screen,
                                          At(bottom, Vec2(0.5f, 1.0f), Vec2(0.0f, -aboveBar),
                                             Vec2(1000.0f, kTextLine + kTextStep)));
        for (std::size_t line = 0; line < lines.size(); ++line) {
            // From the bottom up, so that a single line sits right above the buttons.
            const float fromBottom = kTextStep * static_cast<float>(lines.size() - 1 - line);
            MakeText(scene, "TutorialText" + std::to_string(i) + "Line" + std::to_string(line), holder,
                     At(Vec2(0.5f, 1.0f), Vec2(0.5f, 1.0f), Vec2(0.0f, -fromBottom), Vec2(1000.0f, kTextLine)),
                     lines[line], kTextLine, tutorialText);
        }
        holder.SetActive(false);
        tutorial.tutorialTextObjects.push_back(&holder);
    }
}

void BuildInventoryScreen(pf::Scene& scene, const DataReader& tuning, Ui_Inventory& ui, pf::GameObject& screen,
                          pf::Transform& showcaseAnchor) {
    const DataReader look = tuning.Object("Ui_Inventory");
    const TextLook text = ReadTextLook(look);

    MarkRows marks = MakeMarks(scene, "Inventory", "InventoryGunLevelText", screen, look, text);
    ui.sightLevelUIObjects = marks.rows[0];
    ui.magazineLevelUIObjects = marks.rows[1];
    ui.supressorLevelUIObjects = marks.rows[2];
    ui.gripLevelUIObjects = marks.rows[3];
    ui.gunLevelText = marks.label;

    // The arrows at the screen's edges: a rounded button with the arrow drawn on it.
    const pf::Color arrowButton = look.Color("arrowButtonColor");
    const pf::Color arrow = look.Color("arrowColor");
    const Vec2 arrowSize(170.0f, 240.0f);
    pf::UiButton& previous = MakeButton(scene, "PreviousGunButton", screen,
                                        At(Vec2(0.0f, 0.5f), Vec2(0.0f, 0.5f), Vec2(30.0f, -60.0f), arrowSize),
                                        arrowButton);
    MakeImage(scene, "PreviousGunArrow", previous.gameObject(), At(Vec2(0.5f), Vec2(0.5f), Vec2(0.0f), Vec2(110.0f)),
              arrow, 0.0f, pf::UiImage::Icon::ArrowLeft);
    pf::UiButton& next = MakeButton(scene, "NextGunButton", screen,
                                    At(Vec2(1.0f, 0.5f), Vec2(1.0f, 0.5f), Vec2(-30.0f, -60.0f), arrowSize),
                                    arrowButton);
    MakeImage(scene, "NextGunArrow", next.gameObject(), At(Vec2(0.5f), Vec2(0.5f), Vec2(0.0f), Vec2(110.0f)), arrow,
              0.0f, pf::UiImage::Icon::ArrowRight);
    // EQUIP (the wider, on the right) and BACK along the bottom.
    pf::UiButton& equip = MakeButton(scene, "EquipGunButton", screen,
                                     At(Vec2(1.0f, 1.0f), Vec2(1.0f, 1.0f), Vec2(-50.0f, -kBottomMargin), Vec2(620.0f, 190.0f)),
                                     look.Color("equipColor"));
    ui.equipText = look.String("equipLabel");
    ui.equippedText = look.String("equippedLabel");
    ui.equipGunLabel = &MakeText(scene, "EquipGunLabel", equip.gameObject(), Fill(), ui.equipText, 72.0f, text);
    pf::UiButton& back = MakeButton(scene, "InventoryBackButton", screen,
                                    At(Vec2(0.0f, 1.0f), Vec2(0.0f, 1.0f), Vec2(50.0f, -kBottomMargin), Vec2(330.0f, 190.0f)),
                                    look.Color("backColor"));
    MakeText(scene, "InventoryBackLabel", back.gameObject(), Fill(), look.String("backLabel"), 64.0f, text);
    ui.previousGunButton = &previous;
    ui.nextGunButton = &next;
    ui.equipGunButton = &equip;
    ui.disabledAlpha = look.Float("disabledAlpha", 0.0f, 1.0f);

    // The shown gun's name and its place in the collection, above the showcase.
    ui.gunNameText = &MakeText(scene, "InventoryGunNameText", screen,
                               At(Vec2(0.5f, 0.0f), Vec2(0.5f, 0.0f), Vec2(0.0f, 560.0f), Vec2(1000.0f, 110.0f)), "",
                               96.0f, {look.Color("nameColor"), look.Color("textOutline")});
    ui.gunPlaceText = &MakeText(scene, "InventoryGunPlaceText", screen,
                                At(Vec2(0.5f, 0.0f), Vec2(0.5f, 0.0f), Vec2(0.0f, 690.0f), Vec2(600.0f, 70.0f)), "",
                                kLabelSize, text);
    ui.gunNames = look.Strings("gunNames");
    if (ui.gunNames.size() < static_cast<std::size_t>(kGunCount)) look.Fail("gunNames", "needs a name for each of the three guns");

    // The showcase hangs in front of the merge camera's anchor, turning about the anchor's
    // up: the gun turns level as the camera sees it.
    pf::GameObject& showcase = scene.CreateObject("InventoryShowcase", &showcaseAnchor);
    showcase.transform().SetLocalPosition(look.Vec3("showcaseOffset"));
    ui.showcase = &showcase.transform();
    ui.showcaseScale = look.Float("showcaseScale", 0.1f, 10.0f);
    ui.showcaseTurnSeconds = look.Float("showcaseTurnSeconds", 0.5f, 120.0f);
}

pf::UiButton& ButtonNamed(pf::GameObject& canvas, const std::string& name) {
    pf::GameObject* object = canvas.FindChild(name);
    auto* button = object ? object->GetComponent<pf::UiButton>() : nullptr;
    if (!button) throw DataError("screens: no button '" + name + "' under the canvas");
    return *button;
}

// The centre of a UI element in pixels.
std::function<bool(int, int, Vec2&, Vec2&)> PointAtUi(pf::GameObject& element) {
    auto* rect = element.GetComponent<pf::UiRect>();
    return [rect](int w, int h, Vec2& from, Vec2& to) {
        from = to = rect->Rect(w, h).center();
        return true;
    };
}

bool ToScreen(pf::Scene& scene, const pf::Vec3& world, int w, int h, Vec2& pixel) {
    pf::Camera* camera = scene.mainCamera();
    if (!camera) return false;
    const pf::Vec3 p = camera->WorldToScreenPoint(world, w, h);
    if (p.z <= 0.0f) return false;
    pixel = Vec2(p.x, p.y);
    return true;
}

// The cases standing in slots, in case order.
std::vector<pf::Transform*> CasesOnBoard(const MergeManager& board) {
    std::vector<pf::Transform*> cases;
    for (MergeItem* item : board.mergeItemList) {
        pf::GameObject& object = item->gameObject();
        pf::Transform* slot = object.transform().parent();
        if (object.activeInHierarchy() && slot && slot->gameObject().CompareTag("Grid"))
            cases.push_back(&object.transform());
    }
    return cases;
}

}  // namespace

ScreenParts BuildScreenObjects(pf::Scene& scene, const DataReader& tuning, const CanvasParts& canvas,
                               const ScreenDeps& deps) {
    TutorialManager& tutorial = scene.CreateObject("TutorialManager").AddComponent<TutorialManager>();

    // Both screens start hidden: the title screen is the one up when the game starts.
    pf::GameObject& mergeObject = MakeRect(scene, "Ui_Merge", canvas.canvas, Fill());
    mergeObject.transform().SetLocalScale(pf::Vec3(0.0f));
    Ui_Merge* merge = &mergeObject.AddComponent<Ui_Merge>();
    BuildMergeScreen(scene, tuning, *merge, mergeObject, tutorial);

    pf::GameObject& inventoryObject = MakeRect(scene, "Ui_Inventory", canvas.canvas, Fill());
    inventoryObject.transform().SetLocalScale(pf::Vec3(0.0f));
    Ui_Inventory* inventory = &inventoryObject.AddComponent<Ui_Inventory>();
    BuildInventoryScreen(scene, tuning, *inventory, inventoryObject, deps.showcaseAnchor);

    canvas.uiManager.Uis = {&canvas.uiMenu, merge, inventory, &canvas.uiGame, &canvas.uiEndGame};

    GunManager* guns = &deps.gunManager;
    pf::GameObject& root = canvas.canvas;
    ButtonNamed(root, "BuyCaseButton").onClick = [merge] { merge->BuyCaseButtonClick(); };
    ButtonNamed(root, "BuyGunButton").onClick = [merge] { merge->BuyGunButtonClick(); };
    ButtonNamed(root, "InventoryButton").onClick = [merge] { merge->InventoryButtonClick(); };
    ButtonNamed(root, "BattleButton").onClick = [merge] { merge->BattleButtonClick(); };
    // Fitting the part is the only way to close the new-item panel.
    ButtonNamed(root, "EquipPartButton").onClick = [guns] { guns->EquipButton(); };
    ButtonNamed(root, "NextGunButton").onClick = [inventory] { inventory->NextGunButtonClick(); };
    ButtonNamed(root, "PreviousGunButton").onClick = [inventory] { inventory->PreviousGunButtonClick(); };
    ButtonNamed(root, "EquipGunButton").onClick = [inventory] { inventory->EquipGunButtonClick(); };
    ButtonNamed(root, "InventoryBackButton").onClick = [inventory] { inventory->BackButtonClick(); };

    // Where the tutorial hands point.
    auto pointer = [&tutorial](int index) -> TutorialPointer& {
        return *tutorial.tutorialObjects[static_cast<std::size_t>(index)]->GetComponent<TutorialPointer>();
    };
    pointer(0).target = PointAtUi(ButtonNamed(root, "BuyCaseButton").gameObject());
    pointer(2).target = PointAtUi(ButtonNamed(root, "BattleButton").gameObject());
    pointer(4).target = PointAtUi(ButtonNamed(root, "EquipPartButton").gameObject());

    pf::Scene* world = &scene;
    const MergeManager* board = &deps.board;
    const pf::Transform* platformAt = &deps.openPlatform.transform();
    // Open case: from the case on the board to the opening platform.
    pointer(1).target = [world, board, platformAt](int w, int h, Vec2& from, Vec2& to) {
        const auto cases = CasesOnBoard(*board);
        return !cases.empty() && ToScreen(*world, cases[0]->position(), w, h, from) &&
               ToScreen(*world, platformAt->position(), w, h, to);
    };
    // Merge: from one case of a pair that can merge onto the other.
    pointer(3).target = [world, board](int w, int h, Vec2& from, Vec2& to) {
        const auto [first, second] = board->PairToMerge();
        return first != nullptr && ToScreen(*world, second->transform().position(), w, h, from) &&
               ToScreen(*world, first->transform().position(), w, h, to);
    };

    const SaveNotice notice = BuildSaveNotice(scene, tuning, canvas.canvas);
    return {canvas.canvas, canvas.uiManager, canvas.uiGame, canvas.uiEndGame, *merge, *inventory, tutorial,
            notice.notice, notice.text};
}
