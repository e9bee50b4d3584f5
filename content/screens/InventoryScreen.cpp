// The inventory screen: the level marks at the top left, the shown gun's name and its place
// in the collection above the showcase, the arrows at the screen's edges, EQUIP (the wider,
// on the right) and BACK along the bottom.

#include "content/screens/ScreenBuilders.h"
#include "flow/PlayerProgress.h"
#include "screens/Ui_Inventory.h"

namespace screens {

using pf::Vec2;

Ui_Inventory& BuildInventoryScreen(const ScreenKit& kit, const ScreenDeps& deps) {
    const auto& [scene, tuning, palette, canvas] = kit;
    const DataReader look = tuning.Object("Ui_Inventory");
    const TextLook text = ArmoryText(palette);

    // Hidden until the Inventory button brings it up.
    Ui_Inventory& ui = AddScreen<Ui_Inventory>(kit, "Ui_Inventory", false);
    pf::GameObject& screen = ui.gameObject();
    AttachLevelMarks(BuildLevelMarks(kit, screen, "Inventory", "InventoryGunLevelText"), ui);

    // The arrows: a rounded button with the arrow drawn on it.
    const pf::Color arrowButton = look.Color("arrowButtonColor");
    const Vec2 arrowSize(170.0f, 240.0f);
    const Place arrowPlace = At(Vec2(0.5f), Vec2(0.0f), Vec2(110.0f));
    pf::UiButton& previous = Button(scene, "PreviousGunButton", screen,
                                    At(Vec2(0.0f, 0.5f), Vec2(30.0f, -60.0f), arrowSize, Vec2(0.0f, 0.5f)), arrowButton,
                                    kCornerRadius, [&ui] { ui.PreviousGunButtonClick(); });
    Image(scene, "PreviousGunArrow", previous.gameObject(), arrowPlace, palette.text, 0.0f,
          pf::UiImage::Icon::ArrowLeft);
    pf::UiButton& next =
        Button(scene, "NextGunButton", screen, At(Vec2(1.0f, 0.5f), Vec2(-30.0f, -60.0f), arrowSize, Vec2(1.0f, 0.5f)),
               arrowButton, kCornerRadius, [&ui] { ui.NextGunButtonClick(); });
    Image(scene, "NextGunArrow", next.gameObject(), arrowPlace, palette.text, 0.0f, pf::UiImage::Icon::ArrowRight);

    pf::UiButton& equip = Button(scene, "EquipGunButton", screen,
                                 At(Vec2(1.0f), Vec2(-50.0f, -kBottomMargin), Vec2(620.0f, 190.0f), Vec2(1.0f)),
                                 palette.deepGreen, kCornerRadius, [&ui] { ui.EquipGunButtonClick(); });
    ui.equipText = look.String("equipLabel");
    ui.equippedText = look.String("equippedLabel");
    ui.equipGunLabel = &Label(scene, "EquipGunLabel", equip.gameObject(), Fill(), ui.equipText, 72.0f, text);
    pf::UiButton& back =
        Button(scene, "InventoryBackButton", screen,
               At(Vec2(0.0f, 1.0f), Vec2(50.0f, -kBottomMargin), Vec2(330.0f, 190.0f), Vec2(0.0f, 1.0f)), palette.grey,
               kCornerRadius, [&ui] { ui.BackButtonClick(); });
    Label(scene, "InventoryBackLabel", back.gameObject(), Fill(), look.String("backLabel"), 64.0f, text);
    ui.previousGunButton = &previous;
    ui.nextGunButton = &next;
    ui.equipGunButton = &equip;
    ui.disabledAlpha = look.Float("disabledAlpha", 0.0f, 1.0f);

    const Vec2 top(0.5f, 0.0f);
    ui.gunNameText =
        &Label(scene, "InventoryGunNameText", screen, At(top, Vec2(0.0f, 560.0f), Vec2(1000.0f, 110.0f), top), "",
               96.0f, {palette.gold, palette.armoryOutline});
    ui.gunPlaceText = &Label(scene, "InventoryGunPlaceText", screen,
                             At(top, Vec2(0.0f, 690.0f), Vec2(600.0f, 70.0f), top), "", kLabelSize, text);
    ui.gunNames = look.Strings("gunNames");
    if (ui.gunNames.size() < static_cast<std::size_t>(kGunCount))
        look.Fail("gunNames", "needs a name for each of the three guns");

    // The showcase hangs in front of the merge camera's anchor, turning about the anchor's
    // up: the gun turns level as the camera sees it.
    pf::GameObject& showcase = scene.CreateObject("InventoryShowcase", &deps.mergeAnchor);
    showcase.transform().SetLocalPosition(look.Vec3("showcaseOffset"));
    ui.showcase = &showcase.transform();
    ui.showcaseScale = look.Float("showcaseScale", 0.1f, 10.0f);
    ui.showcaseTurnSeconds = look.Float("showcaseTurnSeconds", 0.5f, 120.0f);
    return ui;
}

}  // namespace screens
