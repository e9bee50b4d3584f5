// The card of level marks in the top left corner of both armory screens: "Lv.N" over four
// rows of five pips, each pip an empty socket with its mark inside.

#include "content/screens/ScreenBuilders.h"

namespace screens {

using pf::Vec2;

// The prefix keeps the object names of the two armory screens apart, as in MergeSightMark0 and
// InventorySightMark0.
MarkRows BuildLevelMarks(const ScreenKit& kit, pf::GameObject& screen, const std::string& prefix,
                         const std::string& labelName) {
    constexpr int kMarksPerRow = 5;
    constexpr float kPip = 52.0f, kPipStep = 70.0f, kRowStep = 64.0f, kFirstRow = 130.0f, kInset = 40.0f;
    pf::Scene& scene = kit.scene;
    const Palette& palette = kit.palette;
    // Five pips take four steps and one pip width: 80 + 280 + 52 = 412 wide. Four rows take three
    // steps: 130 + 192 + 50 = 372 tall.
    const Vec2 cardSize(2.0f * kInset + (kMarksPerRow - 1) * kPipStep + kPip, kFirstRow + 3.0f * kRowStep + 50.0f);
    pf::GameObject& card = Image(scene, prefix + "LevelMarks", screen,
                                 At(Vec2(0.0f), Vec2(40.0f, kTopMargin), cardSize, Vec2(0.0f)), palette.infoCard, 28.0f)
                               .gameObject();
    MarkRows marks;
    marks.label = &Label(scene, labelName, card,
                         At(Vec2(0.0f), Vec2(kInset, 24.0f), Vec2(cardSize.x - 2.0f * kInset, 64.0f), Vec2(0.0f)),
                         "Lv.0", 64.0f, ArmoryText(palette), pf::UiText::Align::Left);

    // This order has to match palette.marks and the row indices AttachLevelMarks reads.
    const std::array<const char*, 4> kinds{"Sight", "Magazine", "Suppressor", "Grip"};
    for (std::size_t row = 0; row < kinds.size(); ++row) {
        for (int i = 0; i < kMarksPerRow; ++i) {
            // Pip centres run from x 66 to 346, so the last pip ends at 372, one inset short of
            // the card's edge.
            const Vec2 centre(kInset + kPip * 0.5f + i * kPipStep, kFirstRow + row * kRowStep);
            const std::string name = prefix + kinds[row] + "Mark" + std::to_string(i);
            pf::UiImage& socket = Image(scene, name + "Socket", card, At(Vec2(0.0f), centre, Vec2(kPip)),
                                        palette.markSocket, kPip * 0.5f);
            // The mark is 38 across in a socket of 52, which leaves a rim of 7; a radius of half
            // the size makes both round.
            pf::UiImage& mark = Image(scene, name, socket.gameObject(), At(Vec2(0.5f), Vec2(0.0f), Vec2(kPip - 14.0f)),
                                      palette.marks[row], (kPip - 14.0f) * 0.5f);
            // Only the mark is switched off, so the empty socket stays visible.
            mark.gameObject().SetActive(false);
            // Pushed left to right, so the index in a row is the pip's place.
            marks.rows[row].push_back(&mark.gameObject());
        }
    }
    return marks;
}

}  // namespace screens
