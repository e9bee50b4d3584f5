// Fuzz target: the level and tuning loader. An input with an "objects" list is taken as a
// level file played with the shipped tuning; anything else as a tuning file played with a
// one-object level. Whatever the text, loading refuses it with a DataError or gives content
// that the start-up check builds (the game scene and the level copy) without fault; any
// other exception or a sanitizer report is a finding.

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "content/DataReader.h"
#include "content/GameContent.h"

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool LooksLikeLevel(const std::string& text) {
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    return j.is_object() && j.contains("objects");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const DataText shippedTuning{"tuning.json", ReadFile(DefaultContentDir() + "/tuning.json")};
    static const DataText oneObjectLevel{"levels/01-straight.json",
                                         ReadFile(std::string(ARMORY_SOURCE_DIR) + "/tests/fixtures/screens/levels/01-straight.json")};
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        GameContent content;
        if (LooksLikeLevel(text)) {
            const std::vector<DataText> levels{{"levels/fuzz.json", text}};
            content = GameContentFromTexts(shippedTuning, levels);
        } else {
            const DataText tuning{"tuning.json", text};
            content = GameContentFromTexts(tuning, {oneObjectLevel});
        }
        CheckGameContent(content);
    } catch (const DataError&) {
    }
    return 0;
}
