// The managers of the game scene, the UI canvas with its background, the gold counter, and
// the title, runner and end-of-level screens. The merge and inventory screens are added to
// the same canvas by ScreenObjects.cpp, which puts all five screens in phase order.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "content/FlowObjects.h"
#include "content/ScreenObjects.h"
#include "flow/GameManager.h"
#include "flow/GlobalGameManager.h"
#include "flow/LevelManager.h"
#include "flow/SaveLoad.h"
#include "flow/Settings.h"
#include "flow/SoundNames.h"
#include "platform/Audio.h"
#include "platform/Render.h"
#include "platform/Tween.h"
#include "platform/Ui.h"
#include "runner/Disable.h"
#include "screens/UiManager.h"
#include "screens/Ui_EndGame.h"
#include "screens/Ui_Game.h"
#include "screens/Ui_Menu.h"

namespace {

using pf::Vec2;

// A UI element of `size` placed at `anchor` (0..1 of the parent, top left origin) + offset.
pf::GameObject& Element(pf::Scene& scene, const std::string& name, pf::GameObject& parent, Vec2 anchor, Vec2 offset,
                        Vec2 size) {
    pf::GameObject& go = scene.CreateObject(name, &parent.transform());
    auto& rect = go.AddComponent<pf::UiRect>();
    rect.anchorMin = anchor;
    rect.anchorMax = anchor;
    rect.offset = offset;
    rect.size = size;
    return go;
}

// A UI element covering its parent.
pf::GameObject& Stretched(pf::Scene& scene, const std::string& name, pf::GameObject& parent) {
    pf::GameObject& go = scene.CreateObject(name, &parent.transform());
    auto& rect = go.AddComponent<pf::UiRect>();
    rect.anchorMin = Vec2(0.0f);
    rect.anchorMax = Vec2(1.0f);
    rect.offset = Vec2(0.0f);
    rect.size = Vec2(0.0f);
    return go;
}

pf::UiImage& Image(pf::GameObject& go, const pf::Color& color, float radius = 0.0f) {
    auto& img = go.AddComponent<pf::UiImage>();
    img.color = color;
    img.cornerRadius = radius;
    return img;
}

pf::UiText& Text(pf::GameObject& go, const std::string& text, float fontSize, const pf::Color& color,
                 const pf::Color& outline = pf::Color(0.0f)) {
    auto& t = go.AddComponent<pf::UiText>();
    t.text = text;
    t.fontSize = fontSize;
    t.color = color;
    t.outline = outline;
    return t;
}

pf::UiText& Label(pf::Scene& scene, const std::string& name, pf::GameObject& parent, Vec2 anchor, Vec2 offset,
                  Vec2 size, const std::string& text, float fontSize, const pf::Color& color,
                  const pf::Color& outline = pf::Color(0.0f)) {
    return Text(Element(scene, name, parent, anchor, offset, size), text, fontSize, color, outline);
}

// Grows and shrinks the transform's scale for as long as its object lives. Each half
// swing's completion starts the next; the state lives only in the pending tween.
struct PulseState {
    pf::Transform* transform;
    float to;
    float halfPeriod;
};

void PulseStep(const std::shared_ptr<PulseState>& state, bool up) {
    pf::tween::Scale(*state->transform, up ? state->to : 1.0f, state->halfPeriod)
        .SetEase(pf::Ease::InOutSine)
        .OnComplete([state, up] { PulseStep(state, !up); });
}

void Pulse(pf::Transform& t, float to, float halfPeriod) {
    PulseStep(std::make_shared<PulseState>(PulseState{&t, to, halfPeriod}), true);
}

struct Look {
    pf::Color text;
    pf::Color outline;
    pf::Color gold;
    pf::Color card;
    pf::Color green;
    pf::Color blue;
    pf::Color grey;
    pf::Color cover;
};

Look ReadLook(const DataReader& t) {
    return Look{t.Color("textColor"), t.Color("outlineColor"), t.Color("goldColor"), t.Color("cardColor"),
                t.Color("greenButtonColor"), t.Color("blueButtonColor"), t.Color("greyButtonColor"),
                t.Color("coverColor")};
}

// An upgrade button: its caption, a coin and the price, and a cover drawn over all of it.
struct UpgradeButton {
    pf::UiButton* button;
    pf::UiText* price;
    pf::GameObject* cover;
};

UpgradeButton MakeUpgradeButton(pf::Scene& scene, pf::GameObject& parent, const std::string& name,
                                const std::string& priceName, const std::string& coverName, const std::string& caption,
                                std::int32_t price, float x, const Look& look) {
    pf::GameObject& go = Element(scene, name, parent, Vec2(0.5f, 0.5f), Vec2(x, 170.0f), Vec2(380.0f, 300.0f));
    Image(go, look.blue, 36.0f).raycastTarget = true;
    auto& button = go.AddComponent<pf::UiButton>();
    Label(scene, name + "Caption", go, Vec2(0.5f, 0.3f), Vec2(0.0f), Vec2(360.0f, 90.0f), caption, 58.0f, look.text,
          look.outline);
    Image(Element(scene, name + "Coin", go, Vec2(0.5f, 0.7f), Vec2(-95.0f, 0.0f), Vec2(70.0f, 70.0f)), look.gold)
        .icon = pf::UiImage::Icon::Coin;
    pf::UiText& priceText = Label(scene, priceName, go, Vec2(0.5f, 0.7f), Vec2(40.0f, 0.0f), Vec2(200.0f, 90.0f),
                                  std::to_string(price), 64.0f, look.gold, look.outline);
    pf::GameObject& cover = Stretched(scene, coverName, go);
    Image(cover, look.cover, 36.0f);
    Image(Element(scene, coverName + "Lock", cover, Vec2(0.5f, 0.5f), Vec2(0.0f), Vec2(110.0f, 110.0f)), look.text)
        .icon = pf::UiImage::Icon::Lock;
    return {&button, &priceText, &cover};
}

pf::Prefab MoneyDropEffect(const DataReader& level) {
    DataReader fx = level.Object("moneyDropEffect");
    const pf::Color color = fx.Color("color");
    const int burst = fx.Int("burstCount", 1, 200);
    const float lifetime = fx.Float("lifetime", 0.05f, 5.0f);
    const float speed = fx.Float("speed", 0.0f, 50.0f);
    const float size = fx.Float("size", 0.01f, 5.0f);
    const float gravity = fx.Float("gravity", -50.0f, 50.0f);
    const float delay = fx.Float("disableDelay", 0.05f, 10.0f);
    return [=](pf::Scene& scene, pf::Transform* parent) -> pf::GameObject& {
        pf::GameObject& go = scene.CreateObject("MoneyDropEffect", parent);
        auto& effect = go.AddComponent<pf::ParticleEffect>();
        effect.color = color;
        effect.burstCount = burst;
        effect.lifetime = lifetime;
        effect.speed = speed;
        effect.size = size;
        effect.gravity = gravity;
        effect.spread = 0.8f;
        effect.playOnEnable = true;
        go.AddComponent<Disable>().delay = delay;
        return go;
    };
}

CanvasParts BuildCanvasScreens(pf::Scene& scene, const DataReader& tuning) {
    DataReader ui = tuning.Object("UiManager");
    DataReader end = tuning.Object("Ui_EndGame");
    const Look look = ReadLook(ui);

    pf::GameObject& canvas = scene.CreateObject("Canvas");
    canvas.AddComponent<pf::UiCanvas>();
    auto& canvasRect = canvas.AddComponent<pf::UiRect>();
    canvasRect.anchorMin = Vec2(0.0f);
    canvasRect.anchorMax = Vec2(1.0f);
    canvasRect.size = Vec2(0.0f);
    UiManager& manager = canvas.AddComponent<UiManager>();

    // Background: dims the world behind the title; the end screen fades it out when it hides.
    pf::Color bgColor = ui.Color("bgColor");
    bgColor.a = ui.Float("bgAlpha", 0.0f, 1.0f);
    manager.bg = &Image(Stretched(scene, "Bg", canvas), bgColor);

    // Title screen.
    pf::GameObject& menu = Stretched(scene, "Ui_Menu", canvas);
    Ui_Menu& uiMenu = menu.AddComponent<Ui_Menu>();
    Label(scene, "TitleText", menu, Vec2(0.5f, 0.3f), Vec2(0.0f), Vec2(1000.0f, 200.0f), "ARMORY RUN", 140.0f,
          look.gold, look.outline);
    Label(scene, "TitleSubText", menu, Vec2(0.5f, 0.3f), Vec2(0.0f, 150.0f), Vec2(1000.0f, 90.0f),
          "MERGE  -  UPGRADE  -  RUN", 60.0f, look.text, look.outline);
    pf::UiText& tap = Label(scene, "TapToPlayText", menu, Vec2(0.5f, 0.62f), Vec2(0.0f), Vec2(900.0f, 120.0f),
                            "TAP TO PLAY", 80.0f, look.text, look.outline);
    Pulse(tap.transform(), ui.Float("tapPulseScale", 1.0f, 2.0f), ui.Float("tapPulseSeconds", 0.1f, 5.0f));

    // Runner screen: one thin row along the top, level of the gold counter (which keeps the
    // right end): the level number, then the bar filling towards the finish. Nothing else
    // lies over the track. Both are on during runs only.
    DataReader gameLook = tuning.Object("Ui_Game");
    pf::GameObject& game = Stretched(scene, "Ui_Game", canvas);
    Ui_Game& uiGame = game.AddComponent<Ui_Game>();
    pf::UiText& levelText = Label(scene, "LevelText", game, Vec2(0.0f, 0.05f), Vec2(225.0f, 75.0f),
                                  Vec2(370.0f, 90.0f), "Level 1", 58.0f, look.text, look.outline);
    levelText.align = pf::UiText::Align::Right;
    levelText.gameObject().SetActive(false);
    uiGame.levelText = &levelText;
    const Vec2 barSize(250.0f, gameLook.Float("progressBarHeight", 8.0f, 60.0f));
    pf::GameObject& bar = Element(scene, "ProgressBar", game, Vec2(0.0f, 0.05f), Vec2(565.0f, 75.0f), barSize);
    Image(bar, gameLook.Color("progressBackColor"), barSize.y * 0.5f);
    pf::GameObject& fill = Stretched(scene, "ProgressFill", bar);
    Image(fill, gameLook.Color("progressFillColor"), barSize.y * 0.5f);
    uiGame.progressFill = fill.GetComponent<pf::UiRect>();
    uiGame.progressFill->anchorMax.x = 0.0f;
    bar.SetActive(false);
    uiGame.progressBar = &bar;

    // End-of-level screen: a card with the run's reward and the two upgrades, then the
    // Next Level and Restart buttons. Hidden (scale 0) until the first End.
    pf::GameObject& endScreen = Stretched(scene, "Ui_EndGame", canvas);
    Ui_EndGame& uiEnd = endScreen.AddComponent<Ui_EndGame>();
    uiEnd.incomeCurrency = end.Int("incomeCurrency", 0, 1000000000);
    uiEnd.rateCurrency = end.Int("rateCurrency", 0, 1000000000);
    Image(Stretched(scene, "EndDim", endScreen), end.Color("dimColor"));
    pf::GameObject& card = Element(scene, "EndCard", endScreen, Vec2(0.5f, 0.42f), Vec2(0.0f), Vec2(880.0f, 860.0f));
    Image(card, look.card, 48.0f);
    Label(scene, "EndTitleText", card, Vec2(0.5f, 0.0f), Vec2(0.0f, 110.0f), Vec2(800.0f, 110.0f), "LEVEL COMPLETE",
          76.0f, look.text, look.outline);
    Image(Element(scene, "LevelRewardCoin", card, Vec2(0.5f, 0.0f), Vec2(-190.0f, 270.0f), Vec2(110.0f, 110.0f)),
          look.gold)
        .icon = pf::UiImage::Icon::Coin;
    uiEnd.levelRewardText = &Label(scene, "LevelRewardText", card, Vec2(0.5f, 0.0f), Vec2(60.0f, 270.0f),
                                   Vec2(420.0f, 150.0f), "$0", 110.0f, look.gold, look.outline);
    UpgradeButton income = MakeUpgradeButton(scene, card, "IncomeUpgradeButton", "IncomeCostText", "IncomeCover",
                                             "INCOME", uiEnd.incomeCurrency, -205.0f, look);
    UpgradeButton rate = MakeUpgradeButton(scene, card, "FireRateUpgradeButton", "RateCostText", "RateCover",
                                           "FIRE RATE", uiEnd.rateCurrency, 205.0f, look);
    income.button->onClick = [&uiEnd] { uiEnd.SetIncomeLevel(); };
    rate.button->onClick = [&uiEnd] { uiEnd.SetFireRate(); };
    uiEnd.incomeCurrencyText = income.price;
    uiEnd.rateCurrencyText = rate.price;
    uiEnd.incomeButtonBlockObject = income.cover;
    uiEnd.rateButtonBlockObject = rate.cover;

    pf::GameObject& next = Element(scene, "NextLevelButton", endScreen, Vec2(0.5f, 0.42f), Vec2(0.0f, 580.0f),
                                   Vec2(720.0f, 180.0f));
    Image(next, look.green, 48.0f).raycastTarget = true;
    next.AddComponent<pf::UiButton>().onClick = [&manager] { manager.OnClickNextLevel(); };
    Label(scene, "NextLevelText", next, Vec2(0.5f), Vec2(0.0f), Vec2(700.0f, 150.0f), "NEXT LEVEL", 80.0f, look.text,
          look.outline);
    pf::GameObject& restart = Element(scene, "RestartButton", endScreen, Vec2(0.5f, 0.42f), Vec2(0.0f, 790.0f),
                                      Vec2(420.0f, 140.0f));
    Image(restart, look.grey, 40.0f).raycastTarget = true;
    restart.AddComponent<pf::UiButton>().onClick = [&manager] { manager.OnClickRestart(); };
    Label(scene, "RestartText", restart, Vec2(0.5f), Vec2(0.0f), Vec2(400.0f, 110.0f), "RESTART", 60.0f, look.text,
          look.outline);
    endScreen.transform().SetLocalScale(pf::Vec3(0.0f));

    // Gold counter, top right just below the notch zone (5 % of the height, whatever the
    // phone's shape), with the change label to its left.
    pf::GameObject& goldPanel =
        Element(scene, "GoldPanel", canvas, Vec2(1.0f, 0.05f), Vec2(-210.0f, 75.0f), Vec2(360.0f, 120.0f));
    Image(goldPanel, ui.Color("goldPanelColor"), 60.0f);
    Image(Element(scene, "GoldCoin", goldPanel, Vec2(0.0f, 0.5f), Vec2(65.0f, 0.0f), Vec2(86.0f, 86.0f)), look.gold)
        .icon = pf::UiImage::Icon::Coin;
    pf::UiText& goldText = Label(scene, "GoldText", goldPanel, Vec2(0.5f), Vec2(40.0f, 0.0f), Vec2(250.0f, 100.0f),
                                 "0", 66.0f, look.text, look.outline);
    goldText.align = pf::UiText::Align::Right;
    manager.goldText = &goldText;
    pf::UiText& plusGold = Label(scene, "PlusGoldText", canvas, Vec2(1.0f, 0.05f), Vec2(-490.0f, 75.0f),
                                 Vec2(200.0f, 100.0f), "", 60.0f, look.gold, look.outline);
    plusGold.gameObject().SetActive(false);
    manager.plusGold = &plusGold;
    return {canvas, manager, uiMenu, uiGame, uiEnd};
}

// The sound and haptics switches (top right, under the gold counter, on the title and
// merge screens) and the pause card, on a canvas of its own drawn over everything.
void BuildSettings(pf::Scene& scene, const DataReader& tuning, pf::GameObject& canvas) {
    DataReader ui = tuning.Object("UiManager");
    const Look look = ReadLook(ui);
    scene.audio().SetClickSound(sound::Button);

    Settings& settings = scene.CreateObject("Settings").AddComponent<Settings>();
    pf::GameObject& group = Stretched(scene, "SettingsButtons", canvas);
    settings.buttons = &group;
    auto button = [&](const std::string& name, float y, void (Settings::*click)()) -> pf::UiImage& {
        pf::GameObject& go = Element(scene, name, group, Vec2(1.0f, 0.05f), Vec2(-95.0f, y), Vec2(130.0f, 130.0f));
        Image(go, ui.Color("goldPanelColor"), 65.0f).raycastTarget = true;
        go.AddComponent<pf::UiButton>().onClick = [&settings, click] { (settings.*click)(); };
        return Image(Element(scene, name + "Icon", go, Vec2(0.5f), Vec2(0.0f), Vec2(84.0f, 84.0f)), look.text);
    };
    settings.muteIcon = &button("MuteButton", 240.0f, &Settings::MuteButtonClick);
    settings.hapticsIcon = &button("HapticsButton", 390.0f, &Settings::HapticsButtonClick);

    pf::GameObject& pauseCanvas = scene.CreateObject("PauseCanvas");
    pauseCanvas.AddComponent<pf::UiCanvas>().sortOrder = 100;
    auto& rect = pauseCanvas.AddComponent<pf::UiRect>();
    rect.anchorMin = Vec2(0.0f);
    rect.anchorMax = Vec2(1.0f);
    rect.size = Vec2(0.0f);
    pf::GameObject& card = Stretched(scene, "PauseCard", pauseCanvas);
    pf::Color dim = ui.Color("bgColor");
    dim.a = 0.75f;
    Image(card, dim);
    Image(Element(scene, "PausePanel", card, Vec2(0.5f), Vec2(0.0f), Vec2(1000.0f, 240.0f)), look.card, 48.0f);
    Label(scene, "PauseText", card, Vec2(0.5f), Vec2(0.0f), Vec2(960.0f, 120.0f), "PAUSED — tap to resume", 60.0f,
          look.text, look.outline);
    card.SetActive(false);
}

}  // namespace

FlowParts BuildFlow(pf::Scene& scene, const DataReader& tuning, std::vector<pf::Prefab> runnerLevels) {
    DataReader level = tuning.Object("LevelManager");

    pf::GameObject& gm = scene.CreateObject("GameManager");
    GameManager& gameManager = gm.AddComponent<GameManager>();
    // The game scene holds its own copy so the level number stays reachable when the game
    // scene is started without the bootstrap scene (tests, the content check).
    gm.AddComponent<GlobalGameManager>();

    SaveLoad& saveLoad = scene.CreateObject("SaveLoad").AddComponent<SaveLoad>();

    pf::GameObject& lmObject = scene.CreateObject("LevelManager");
    LevelManager& lm = lmObject.AddComponent<LevelManager>();
    lm.income = level.Int("income", 0, 1000000);
    lm.moneyDropParticlePrefab = MoneyDropEffect(level);
    lm.runnerLevels = std::move(runnerLevels);
    return {gameManager, saveLoad, lm};
}

CanvasParts BuildCanvas(pf::Scene& scene, const DataReader& tuning) {
    const CanvasParts parts = BuildCanvasScreens(scene, tuning);
    BuildSettings(scene, tuning, parts.canvas);
    return parts;
}

// Shown by SaveLoad while saves fail: a full-width strip of two lines that takes no clicks,
// low on the screen above the bottom bar (the top holds the gold counter and the level
// marks). Built after every screen so that it draws over them.
SaveNotice BuildSaveNotice(pf::Scene& scene, const DataReader& tuning, pf::GameObject& canvas) {
    DataReader ui = tuning.Object("UiManager");
    const Look look = ReadLook(ui);
    pf::GameObject& notice = Element(scene, "SaveNotice", canvas, Vec2(0.5f, 1.0f), Vec2(0.0f, -380.0f),
                                     Vec2(1000.0f, 150.0f));
    Image(notice, ui.Color("saveNoticeColor"), 30.0f);
    pf::UiText& text = Label(scene, "SaveNoticeText", notice, Vec2(0.5f), Vec2(0.0f), Vec2(960.0f, 140.0f), "", 40.0f,
                             look.text, look.outline);
    notice.SetActive(false);
    return {notice, text};
}
