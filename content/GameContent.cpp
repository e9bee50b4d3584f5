/*
 * Turns the tuning and level texts into a checked GameContent, then builds level copies and the
 * two scenes from it. LoadGameContent reads the files and hands their texts to
 * GameContentFromTexts, which parses them and runs each level through CheckLevel and
 * CheckRoadGaps; the first fault found ends the load with a DataError. Level prefabs and the game
 * scene's builder keep a pointer to the GameContent and read it again whenever they run.
 * CheckGameContent drives those same builders in a scratch scene, which finds faults that show
 * only once objects are built.
 */
#include "content/GameContent.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>

#include "content/DataReader.h"
#include "content/GameScene.h"
#include "flow/DontDestroyOnLoad.h"
#include "flow/GlobalGameManager.h"
#include "flow/KelvaneManager.h"
#include "platform/Physics.h"
#include "platform/Sdk.h"
#include "platform/Store.h"

namespace fs = std::filesystem;

std::string DefaultContentDir() {
    // An installed program reads the data installed beside it (<prefix>/bin/armory-run and
    // <prefix>/share/armory-run); a program in its build tree reads the source tree's data/.
    std::error_code ec;
    // The error_code overload reports a failed read through `ec` instead of throwing, and the
    // build's own folder is then used.
    const fs::path program = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // The two parent_path steps drop the program's name and then its folder:
        // /opt/game/bin/armory-run gives /opt/game.
        const fs::path installed = program.parent_path().parent_path() / ARMORY_INSTALLED_DATA_DIR;
        if (fs::is_regular_file(installed / "tuning.json", ec)) return installed.string();
    }
    return ARMORY_DATA_DIR;
}

namespace {

// Compared for equality in CheckLevel, so raising it rejects level files that still carry the old
// number.
constexpr int kLevelFileVersion = 1;

// `length` is where the level's track ends: the far end of its farthest Ground, and the End
// trigger lies on it. It is checked rather than trusted, so it can be read as the run's length.
void CheckLength(const DataReader& root, const std::vector<DataReader>& objects) {
    constexpr float kTolerance = 0.01f;
    const float length = root.Float("length", 1.0f, 100000.0f);
    // Stays negative unless some Ground ends at z 0 or beyond; the comparison with `length` is
    // then skipped.
    float trackEnd = -1.0f;
    for (const auto& o : objects) {
        const std::string kind = o.String("kind");
        const float z = o.Vec3("position").z;
        // A Ground at z 40 with length 60 ends at 100. Taking the maximum makes the order of
        // Grounds in the file irrelevant.
        if (kind == "Ground") trackEnd = std::max(trackEnd, z + o.Float("length"));
        // With length 100, an End at z 100.005 passes and one at 100.02 fails.
        if (kind == "End" && (z < 0.0f || z > length + kTolerance))
            o.Fail("position", "the End trigger at z " + std::to_string(z) + " is off the level's length " +
                                   std::to_string(length));
    }
    if (trackEnd >= 0.0f && std::fabs(trackEnd - length) > kTolerance)
        root.Fail("length", std::to_string(length) + " disagrees with the track, whose Ground ends at z " +
                                std::to_string(trackEnd));
}

// Goes over the objects twice, first to gather the names and then to check each object by its
// kind, and throws at the first fault.
void CheckLevel(const LevelTemplate& level, const LevelKindTable& kinds) {
    DataReader root(level.json, level.file);
    if (!level.json.is_object()) throw DataError(level.file + ": expected an object");
    // Read before the other fields, so a file of another version fails with the version message
    // and not with one about a field that changed.
    int version = root.Int("version");
    if (version != kLevelFileVersion)
        root.Fail("version", "is " + std::to_string(version) + ", this game reads version " +
                                 std::to_string(kLevelFileVersion));
    root.String("name");
    auto objects = root.Objects("objects");
    if (objects.empty()) root.Fail("objects", "the level has no objects");
    // The limit is inclusive and comes before the name scan, which compares each name with those
    // before it: 2000 names need at most 1,999,000 comparisons.
    if (objects.size() > kMaxLevelObjects)
        root.Fail("objects", "the level has " + std::to_string(objects.size()) + " objects; a level holds at most " +
                                 std::to_string(kMaxLevelObjects));

    // Gathered in full before any kind's check runs, so a check also receives names that stand
    // further down the file. Names must be unique because MakeLevelPrefab maps each name to one
    // object, and a second use would replace the first.
    std::vector<std::string> names;
    for (const auto& o : objects) {
        if (!o.Has("name")) continue;
        std::string n = o.String("name");
        if (std::find(names.begin(), names.end(), n) != names.end()) o.Fail("name", "'" + n + "' is used twice");
        names.push_back(n);
    }
    bool hasEnd = false;
    for (const auto& o : objects) {
        std::string kind = o.String("kind");
        auto it = kinds.find(kind);
        if (it == kinds.end()) o.Fail("kind", "unknown object kind '" + kind + "'");
        // The same object under a longer location, such as one ending in "(Gate 'left')", so that
        // a failure message tells which object is meant.
        DataReader named(o.json(), o.where() + " (" + kind + (o.Has("name") ? " '" + o.String("name") + "'" : "") + ")");
        named.Vec3("position");
        it->second.check(named, names);
        // A gate changes one of three stats: 0 fire rate, 1 fire range, 2 fire power.
        if (kind == "Gate" || kind == "SingleGate" || kind == "MovingGate") named.Int("type", 0, 2);
        hasEnd = hasEnd || kind == "End";
    }
    if (!hasEnd) root.Fail("objects", "the level has no End trigger, so a run could never end");
    // Comes last because it reads the kind and position of every object, which the loop above has
    // already checked with fuller messages.
    CheckLength(root, objects);
}

}  // namespace

GameContent GameContentFromTexts(const DataText& tuning, const std::vector<DataText>& levels) {
    GameContent content;
    // The kinds must be in the table before the first level is checked, since CheckLevel looks
    // each object up in it.
    AddRunnerKinds(content.kinds);
    AddObstacleKinds(content.kinds);
    content.tuningFile = tuning.file;
    content.tuning = DataReader::ParseText(tuning.text, tuning.file);
    if (!content.tuning.is_object()) throw DataError(content.tuningFile + ": expected an object");
    DataReader root(content.tuning, content.tuningFile);
    const int version = root.Int("version");
    if (version != kTuningFileVersion)
        root.Fail("version", "is " + std::to_string(version) + ", this game reads version " +
                                 std::to_string(kTuningFileVersion));
    content.sound = ReadSoundData(root);
    // Covers callers that bring their own texts; LoadGameContent reports an empty folder earlier,
    // with its path.
    if (levels.empty()) throw DataError("no level files (*.json)");
    for (const DataText& level : levels) {
        LevelTemplate t;
        t.file = level.file;
        t.id = fs::path(level.file).stem().string();
        t.json = DataReader::ParseText(level.text, level.file);
        CheckLevel(t, content.kinds);
        // Needs the tuning as well as the level, and runs after CheckLevel so that it meets only
        // objects with a known kind and a position.
        CheckRoadGaps(DataReader(t.json, t.file), root);
        content.levels.push_back(std::move(t));
    }
    return content;
}

GameContent LoadGameContent(const std::string& dir) {
    fs::path tuning = fs::path(dir) / "tuning.json";
    // Only the tuning falls back to the default folder; the levels must be in `dir` itself.
    if (!fs::exists(tuning)) tuning = fs::path(DefaultContentDir()) / "tuning.json";
    DataText tuningText{tuning.string(), DataReader::ReadText(tuning.string())};

    fs::path levels = fs::path(dir) / "levels";
    std::error_code ec;
    if (!fs::is_directory(levels, ec)) throw DataError(levels.string() + ": no levels folder");
    std::vector<fs::path> files;
    // Subfolders are not searched. If the folder can't be opened the range is empty, and the check
    // for no files below reports it.
    for (const auto& entry : fs::directory_iterator(levels, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".json") files.push_back(entry.path());
    // Directory order is unspecified, so sorting fixes the play order. It compares text, not
    // numbers: "10-a.json" comes before "2-b.json", hence leading zeros matter.
    std::sort(files.begin(), files.end());
    if (files.empty()) throw DataError(levels.string() + ": no level files (*.json)");
    std::vector<DataText> levelTexts;
    for (const auto& f : files) levelTexts.push_back({f.string(), DataReader::ReadText(f.string())});
    return GameContentFromTexts(tuningText, levelTexts);
}

pf::Prefab MakeLevelPrefab(const GameContent& content, std::size_t levelIndex) {
    // The prefab keeps this address and the index, not a copy of the level, so `content` must stay
    // in place and `levelIndex` must be below levels.size() whenever a copy is built.
    const GameContent* c = &content;
    return [c, levelIndex](pf::Scene& scene, pf::Transform* parent) -> pf::GameObject& {
        const LevelTemplate& level = c->levels[levelIndex];
        DataReader tuning(c->tuning, c->tuningFile);
        pf::GameObject& root = scene.CreateObject(level.id, parent);
        // Both containers belong to a single copy, so names in one copy never lead to objects of
        // another.
        std::map<std::string, pf::GameObject*> named;
        std::vector<std::function<void()>> afterBuild;
        LevelBuildContext ctx{scene, &root.transform(), tuning, named, afterBuild, &c->kinds};
        DataReader file(level.json, level.file);
        for (const auto& o : file.Objects("objects")) {
            std::string kind = o.String("kind");
            DataReader obj(o.json(), o.where() + " (" + kind + ")");
            pf::GameObject& made = BuildLevelObject(kind, obj, ctx);
            // Entered after the object is built, so while an object is being built the map holds
            // only named objects from earlier in the file.
            if (obj.Has("name")) named[obj.String("name")] = &made;
        }
        // Runs once every name is in the map, so a deferred step can reach objects further down
        // the file. A step must not add to `afterBuild`, as growing the vector would invalidate
        // this loop.
        for (auto& fn : afterBuild) fn();
        return root;
    };
}

namespace {

// BuildFlow gives the game scene a GlobalGameManager too, so that scene can be loaded without this
// one, as CheckGameContent does.
void BuildBootstrapScene(pf::Scene& scene) {
    pf::GameObject& root = scene.CreateObject("GlobalGameManager");
    root.AddComponent<DontDestroyOnLoad>();
    root.AddComponent<GlobalGameManager>();
    root.AddComponent<KelvaneManager>();
}

}  // namespace

void RegisterGameScenes(pf::Scene& scene, const GameContent& content) {
    scene.RegisterScene(0, [](pf::Scene& s) { BuildBootstrapScene(s); });
    // The builder runs when scene 1 is loaded, after this function may have returned, so it
    // captures the address of the caller's object.
    const GameContent* c = &content;
    scene.RegisterScene(1, [c](pf::Scene& s) { BuildGameScene(s, *c); });
}

void CheckGameContent(const GameContent& content) {
    pf::Log log;
    log.SetEchoToStderr(false);
    // Each operation reports success and does nothing, so the store sees no failed write while the
    // disk stays unchanged.
    pf::StoreFileOps noWrites{
        [](const std::string&, const std::string&) { return true; },
        [](const std::string&) { return true; },
        [](const std::string&, const std::string&) { return true; },
        [](const std::string&) { return true; },
    };
    pf::KeyValueStore store((fs::temp_directory_path() / "armory-run-check" / "store.json").string(), &log, noWrites);
    pf::QuietSdk sdk;  // the check's scenes must not touch the player's files
    // Declared after the log, store and SDK it points to, because locals are destroyed in reverse
    // order and the scene must go first.
    pf::Scene scene(pf::Services{&store, &sdk, &log});
    RegisterGameScenes(scene, content);
    scene.LoadScene(1);
    scene.Frame(1.0f / 60.0f);
    // One level copy at a time, as the game holds them.
    for (std::size_t i = 0; i < content.levels.size(); ++i) {
        pf::GameObject& copy = scene.Instantiate(MakeLevelPrefab(content, i));
        // Counted before the first physics step, which is where crowded colliders cost:
        // the colliders that take part at once (enabled, on active objects).
        std::size_t colliders = 0;
        for (const pf::Collider* c : copy.GetComponentsInChildren<pf::Collider>())
            colliders += c->enabled() && c->gameObject().activeInHierarchy() ? 1 : 0;
        // Exactly kMaxLevelColliders passes: 1000 is accepted, 1001 throws.
        if (colliders > kMaxLevelColliders)
            throw DataError(content.levels[i].file + ": field 'objects': a copy of the level holds " +
                            std::to_string(colliders) + " active colliders; a level holds at most " +
                            std::to_string(kMaxLevelColliders) +
                            " (fewer objects, or less money on its platforms and safes)");
        scene.Frame(1.0f / 60.0f);
        scene.Destroy(copy);
        scene.Frame(1.0f / 60.0f);
    }
}
