// The scene helpers: shadow parameters, level placements and effects, animation events on
// virtual time, through the real binding layer where scripts reach them.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "bindings/Bindings.h"
#include "core/DefaultScenes.h"
#include "engine/animation/Animation.h"
#include "engine/animation/AnimationClip.h"
#include "engine/content/AssetDecoders.h"
#include "engine/content/AssetError.h"
#include "engine/content/FieldReader.h"
#include "engine/content/Material.h"
#include "engine/mesh/Renderer.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneFile.h"
#include "lua/LuaState.h"
#include "scene/OVAnimationEvent.h"
#include "scene/OVLevel.h"
#include "scene/OVLevelEffects.h"
#include "scene/OVShadow.h"
#include "support/TestPlayer.h"

namespace {

using engine::GameObject;
using engine::Material;
using engine::Vector3;
using engine::Vector4;

// Compares component by component with gtest's float tolerance, so a failure names both the
// component and the property.
void ExpectVector(const Vector4& v, Vector4 expected, const char* what) {
  EXPECT_FLOAT_EQ(v.x, expected.x) << what;
  EXPECT_FLOAT_EQ(v.y, expected.y) << what;
  EXPECT_FLOAT_EQ(v.z, expected.z) << what;
  EXPECT_FLOAT_EQ(v.w, expected.w) << what;
}

// Gives the tests a fresh Lua state with the bindings in place and a player that advances 0.125 s
// a frame.
class SceneHelpersTest : public ::testing::Test {
 protected:
  // The bindings are installed before the state is created, so that the new state can offer them
  // to scripts.
  void SetUp() override {
    orvo::bindings::Install();
    state = std::make_unique<orvo::lua::LuaState>();
  }
  // Makes `object` reachable from scripts as the global `name`.
  template <class T>
  void Expose(const char* name, T* object) {
    state->Globals().Set(name, object);
  }
  // Evaluates an expression and returns its text, passing it through the global "result", which
  // scripts here should leave alone. For a call with several results tostring uses the first, so a
  // failed pcall reads "false"; a nil reads "nil".
  std::string Eval(const std::string& expression) {
    state->DoString("result = tostring(" + expression + ")", "eval");
    return state->Globals().GetString("result").value_or("");
  }

  // Steps that binary fractions hold exactly, so event times compare exactly.
  orvo::test::TestPlayer player{0.125};
  // Declared after the player and so destroyed before it: the Lua state goes while the player
  // still exists.
  std::unique_ptr<orvo::lua::LuaState> state;
};

// Builds three renderers that share one material: a mesh on the hero, a skinned mesh on an active
// child and a mesh on an inactive child. The component should give the first two their own copies
// and drive those.
TEST_F(SceneHelpersTest, ShadowDrivesTheOwnMaterialsOfActiveRenderers) {
  Material* shared = engine::Asset::Create<Material>();
  shared->SetFloat("_Other", 2);
  GameObject* hero = GameObject::Create("Hero");
  hero->GetTransform()->SetPosition({1, 2, 3});
  GameObject* body = GameObject::Create("Body");
  body->GetTransform()->SetParent(hero->GetTransform());
  GameObject* hidden = GameObject::Create("Hidden");
  hidden->GetTransform()->SetParent(hero->GetTransform());
  hidden->SetActive(false);
  body->AddComponent<engine::SkinnedMeshRenderer>()->SetSharedMaterial(shared);
  hero->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(shared);
  hidden->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(shared);

  // The renderers are in place before this line because the material list is filled when the
  // component is added.
  auto* shadow = hero->AddComponent<Orvo::OVShadow>();
  ASSERT_EQ(shadow->mMatList.size(), 2u) << "the inactive child is left out";
  Material* mesh = shadow->mMatList[0].Get();
  Material* skinned = shadow->mMatList[1].Get();
  // The order of the list is by kind of renderer, mesh before skinned, and not the order in which
  // they were added.
  EXPECT_EQ(mesh, hero->GetComponent<engine::MeshRenderer>()->GetMaterial()) << "mesh first";
  EXPECT_EQ(skinned, body->GetComponent<engine::SkinnedMeshRenderer>()->GetMaterial());
  EXPECT_NE(mesh, shared);
  EXPECT_EQ(mesh->GetFloat("_Other"), 2) << "a copy of the shared material";

  player.Frames(1);
  for (Material* m : {mesh, skinned}) {
    // After one frame both copies carry the hero's position and the default shadow parameters. The
    // position goes in as a vector with w 0.
    ExpectVector(m->GetVector("_WorldPos"), {1, 2, 3, 0}, "_WorldPos");
    ExpectVector(m->GetVector("_ShadowProjDir"), {0, 1, 0, 0}, "_ShadowProjDir");
    ExpectVector(m->GetVector("_ShadowPlane"), {0, 1, 0, 0.1f}, "_ShadowPlane");
    ExpectVector(m->GetVector("_ShadowFadeParams"), {0, 1.5f, 0.7f, 0}, "_ShadowFadeParams");
    EXPECT_FLOAT_EQ(m->GetFloat("_ShadowFalloff"), 1.35f);
  }
  EXPECT_FALSE(shared->HasProperty("_WorldPos")) << "the shared material is untouched";

  shadow->lightForward = {0.5f, -1, 0};
  hero->GetTransform()->SetPosition({-4, 0, 8});
  // The destroyed material is still in the list, so the next frame also checks that the update
  // steps over a dead entry and goes on driving the other one.
  engine::Object::DestroyImmediate(skinned);
  player.Frames(1);
  ExpectVector(mesh->GetVector("_WorldPos"), {-4, 0, 8, 0}, "moved");
  ExpectVector(mesh->GetVector("_ShadowProjDir"), {0.5f, -1, 0, 0}, "set direction");
}

class LevelTest : public SceneHelpersTest {
 protected:
  // Builds a placement whose three coordinates differ, so that a mixed-up axis shows. At(2) is
  // position (2, 3, 4) with rotation (0, 0, 0, 1).
  static Orvo::LevelPos At(float x, float w = 1) { return {{x, x + 1, x + 2}, {0, 0, 0, w}}; }
  // A level whose object wakes once its placements are set, as a loaded level does.
  Orvo::OVLevel* MakeLevel() {
    GameObject* object = GameObject::Create("Level");
    // Activating the object at the end is what runs the creation hook, and by then the placements
    // are set. The camera tests depend on this.
    object->SetActive(false);
    auto* level = object->AddComponent<Orvo::OVLevel>();
    level->cameraPos = {{0, 10, -5}, {0.5f, 0, 0, 0.5f}};
    level->side1BirthPos = {At(1), At(2)};
    level->side1TargetPos = {At(3), At(4)};
    level->side1BattlePos = {At(5), At(6)};
    level->side2BirthPos = {At(7)};
    level->side2TargetPos = {At(8)};
    // Side 2 has one birth and one target placement but no battle placement, which gives the
    // out-of-range case used below.
    level->side2BattlePos = {};
    object->SetActive(true);
    Expose("level", level);
    return level;
  }
};

TEST_F(LevelTest, TheMainCameraIsPlacedWhenTheLevelIsCreated) {
  GameObject* cameraObject = GameObject::Create("Main Camera");
  auto* camera = cameraObject->AddComponent<engine::Camera>();
  // The tag is set before the level is made, since the level looks for the main camera once, on
  // creation.
  camera->SetTag("MainCamera");
  MakeLevel();
  const Vector3 p = cameraObject->GetTransform()->Position();
  EXPECT_EQ((std::array{p.x, p.y, p.z}), (std::array{0.f, 10.f, -5.f}));
  EXPECT_FLOAT_EQ(cameraObject->GetTransform()->Rotation().x, 0.5f);
}

TEST_F(LevelTest, WithoutAMainCameraNothingIsPlaced) {
  GameObject* other = GameObject::Create("Other Camera");
  other->AddComponent<engine::Camera>();
  MakeLevel();
  // The camera exists but has no tag, so it stays at y 0 instead of moving to the level's camera
  // height of 10.
  EXPECT_FLOAT_EQ(other->GetTransform()->Position().y, 0);
}

TEST_F(LevelTest, SetPosInfoCopiesTheSidesPlacementsIntoTheTable) {
  MakeLevel();
  // The index counts from 0, so index 1 of side 1 takes At(2), At(4) and At(6). That gives birth x
  // 2 and y 3, target x 4 and battle z 6 + 2 = 8. Sides 3 and 0 do not exist and leave the table
  // with its single key.
  state->DoString(R"(
    t = {}
    level:SetPosInfo(t, 1, 1)
    one = string.format('%g %g %g %g %g %g', t.birthPos.x, t.birthPos.y, t.targetPos.x,
      t.battlePos.z, t.birthRot.w, t.battleRot.w)
    u = { keep = 1 }
    level:SetPosInfo(u, 3, 0)
    level:SetPosInfo(u, 0, 0)
    count = 0
    for _ in pairs(u) do count = count + 1 end
  )",
                  "pos");
  EXPECT_EQ(state->Globals().GetString("one"), "2 3 4 8 1 1");
  EXPECT_EQ(state->Globals().GetNumber("count"), 1) << "other sides leave the table unchanged";
  state->DoString("z = {}; level:SetPosInfo(z, 1, 0)", "first");
  EXPECT_EQ(Eval("z.birthPos.x .. ' ' .. z.targetPos.x .. ' ' .. z.battlePos.x"), "1 3 5");

  // Index 0 is valid for the birth and target lists of side 2 but not for its empty battle list.
  // The table must stay empty, so the three lists are checked before the first value is written.
  state->DoString("v = {}; ok, err = pcall(level.SetPosInfo, level, v, 2, 0)", "outside");
  EXPECT_EQ(Eval("ok"), "false");
  EXPECT_NE(Eval("err").find("index 0 is outside side2BattlePos (length 0)"), std::string::npos)
      << Eval("err");
  EXPECT_EQ(Eval("next(v)"), "nil") << "nothing is set before the error";
  // Side 1 has two placements, so 2 is just past the end; -1 is just before the start.
  EXPECT_EQ(Eval("pcall(level.SetPosInfo, level, v, 1, 2)"), "false");
  EXPECT_EQ(Eval("pcall(level.SetPosInfo, level, v, 1, -1)"), "false");
}

TEST_F(LevelTest, PlacementsReadAndWriteAsTables) {
  Orvo::OVLevel* level = MakeLevel();
  EXPECT_EQ(Eval("level.gameObject:GetComponent('OVLevel') == level"), "true");
  // The field is spelled "rotaion" in C++, in scripts and in scene files alike, so the three have
  // to be changed together or not at all.
  EXPECT_EQ(Eval("level.cameraPos.pos.y .. ' ' .. level.cameraPos.rotaion.x"), "10 0.5");
  // Lists read from Lua count from 1, unlike the index of SetPosInfo: element 2 here is At(4),
  // with x 4.
  EXPECT_EQ(Eval("#level.side1TargetPos .. ' ' .. level.side1TargetPos[2].pos.x"), "2 4");
  // Whole tables are assigned here, not single coordinates. They are converted into the C++
  // placements, and the battle list grows from 0 to 1 element.
  state->DoString(R"(
    level.cameraPos = { pos = { x = 1, y = 2, z = 3 }, rotaion = { x = 0, y = 1, z = 0, w = 0 } }
    level.side2BattlePos = { { pos = { x = 9, y = 9, z = 9 }, rotaion = { x = 0, y = 0, z = 0, w = 1 } } }
  )",
                  "write");
  EXPECT_FLOAT_EQ(level->cameraPos.pos.z, 3);
  EXPECT_FLOAT_EQ(level->cameraPos.rotaion.y, 1);
  ASSERT_EQ(level->side2BattlePos.size(), 1u);
  EXPECT_FLOAT_EQ(level->side2BattlePos[0].pos.x, 9);
}

TEST_F(LevelTest, SetEffectsNamesEachEffectObject) {
  Orvo::OVLevel* level = MakeLevel();
  state->DoString("none = { keep = 1 }; level:SetEffects(none)", "none");
  // next(none, 'keep') is nil when "keep" is the last key, so nothing was added next to it.
  EXPECT_EQ(Eval("next(none, 'keep')"), "nil") << "no level effects: unchanged";

  GameObject* holder = GameObject::Create("Effects");
  holder->GetTransform()->SetParent(level->GetTransform());
  auto* effects = holder->AddComponent<Orvo::OVLevelEffects>();
  GameObject* smoke = GameObject::Create("Smoke");
  GameObject* fire1 = GameObject::Create("Fire");
  GameObject* fire2 = GameObject::Create("Fire");
  GameObject* gone = GameObject::Create("Gone");
  // The list mixes the awkward cases: an empty slot, two objects with the same name and one that
  // is destroyed on the next line while the list still refers to it.
  effects->effects = {smoke, fire1, nullptr, fire2, gone};
  engine::Object::DestroyImmediate(gone);
  // The effects component sits on a child, and the level finds it there.
  EXPECT_EQ(level->LevelEffects(), effects);
  state->DoString("fx = {}; level:SetEffects(fx)", "set");
  state->Globals().Set("fire2", fire2);
  state->Globals().Set("smoke", smoke);
  // Objects are stored under their names in list order, so the second "Fire" replaces the first.
  // The empty slot and the destroyed object add no key.
  EXPECT_EQ(Eval("fx.Fire == fire2 and fx.Smoke == smoke and fx.Gone == nil"), "true");
}

TEST_F(LevelTest, ALevelSceneFileCarriesPlacementsEffectsAndShadowDirection) {
  // The component types have to be registered before the scene is parsed, because the file refers
  // to them by name.
  Orvo::RegisterFrameworkTypes();
  // The target and battle placements leave out their rotation, and the side 2 lists are absent
  // altogether, so the defaults are tested too. The effects list points to objects that appear
  // later in the text and has a null between them.
  const std::string scene = R"({"format": 1, "objects": [
    {"name": "Main Camera",
     "components": [{"type": "Camera", "fields": {"tag": "MainCamera"}}]},
    {"name": "Level", "components": [{"type": "OVLevel", "fields": {
        "cameraPos": {"pos": [0, 12, -6], "rotaion": [0.25, 0, 0, 0.97]},
        "side1BirthPos": [{"pos": [1, 0, 2], "rotaion": [0, 1, 0, 0]}],
        "side1TargetPos": [{"pos": [3, 0, 4]}],
        "side1BattlePos": [{"pos": [5, 0, 6]}]}}],
     "children": [
       {"name": "Effects", "components": [{"type": "OVLevelEffects", "fields": {
           "effects": [{"$ref": "Level/Fx/Smoke"}, null, {"$ref": "Level/Fx/Rain"}]}}]},
       {"name": "Fx", "children": [{"name": "Smoke"}, {"name": "Rain"}]}]},
    {"name": "Hero", "components": [{"type": "OVShadow", "fields": {"lightForward": [1, 0, 0]}},
                                    {"type": "OVAnimationEvent"}]}]})";
  player->Scenes().SetProvider(
      [&](const std::string& name) -> std::optional<engine::SceneDescription> {
        if (name != "Battle") return std::nullopt;
        return engine::SceneFile::Parse(scene, name, "Battle.scene");
      });
  player->Scenes().LoadSceneNow("Battle");
  EXPECT_FLOAT_EQ(GameObject::Find("Main Camera")->GetTransform()->Position().y, 12);
  auto* level = GameObject::Find("Level")->GetComponent<Orvo::OVLevel>();
  ASSERT_NE(level, nullptr);
  Expose("level", level);
  state->DoString("t = {}; level:SetPosInfo(t, 1, 0); fx = {}; level:SetEffects(fx)", "use");
  // The four values are birth z 2, birth rotation y 1, target rotation w 1 and battle x 5. The
  // third is not in the file: a missing rotation becomes the identity.
  EXPECT_EQ(Eval("t.birthPos.z .. ' ' .. t.birthRot.y .. ' ' .. t.targetRot.w .. ' ' .. "
                 "t.battlePos.x"),
            "2 1 1 5");
  EXPECT_EQ(Eval("fx.Smoke.name .. ' ' .. fx.Rain.name"), "Smoke Rain");
  auto* shadow = GameObject::Find("Hero")->GetComponent<Orvo::OVShadow>();
  ASSERT_NE(shadow, nullptr);
  EXPECT_FLOAT_EQ(shadow->lightForward.x, 1);
  // The hero has no renderer, so the shadow component loads with nothing to drive.
  EXPECT_TRUE(shadow->mMatList.empty());
  EXPECT_NE(GameObject::Find("Hero")->GetComponent<Orvo::OVAnimationEvent>(), nullptr);
}

// A clip of 1 s moving "Arm" from x 0 to x 10, with events at 0, 0.25 and 1.
engine::AnimationClip* SwingClip(bool loop) {
  auto* clip = engine::Asset::Create<engine::AnimationClip>();
  clip->length = 1;
  clip->loop = loop;
  // The path "Arm" selects the child the curve moves. Its two position keys give 10 units per
  // second along x; the other two curve lists stay empty.
  clip->curves.push_back({"Arm", {{0, {0, 0, 0}}, {1, {10, 0, 0}}}, {}, {}});
  // The events are added out of time order on purpose; the tests expect them to be heard in order
  // of time.
  clip->AddEvent({1, "onAnimationEvent", "end"});
  clip->AddEvent({0, "onAnimationEvent", "start"});
  clip->AddEvent({0.25f, "onAnimationEvent", "hit"});
  // This shares its time with "hit" but names another function, so it should not reach the script
  // callback.
  clip->AddEvent({0.25f, "otherFunction", "ignored"});
  return clip;
}

class AnimationTest : public SceneHelpersTest {
 protected:
  // Makes an actor with the child that the clip's curve names, exposes its event component to
  // scripts as "events" and gives it the clip. Playback begins in the first stepped frame.
  GameObject* Actor(bool loop) {
    GameObject* actor = GameObject::Create("Actor");
    GameObject* arm = GameObject::Create("Arm");
    arm->GetTransform()->SetParent(actor->GetTransform());
    Expose("events", actor->AddComponent<Orvo::OVAnimationEvent>());
    actor->AddComponent<engine::Animation>()->SetClip(SwingClip(loop));
    return actor;
  }
  void Record() {
    state->DoString(R"(
      heard = {}
      events:RegisterEvent(function(name, object)
        heard[#heard + 1] = string.format('%s@%.3f:%s', name, Engine.Time.time, object.name)
      end)
    )",
                    "register");
  }
  std::string Heard() {
    state->DoString("joined = table.concat(heard, ' ')", "join");
    return state->Globals().GetString("joined").value_or("");
  }
};

TEST_F(AnimationTest, EventsReachTheScriptAtTheirTimes) {
  GameObject* actor = Actor(false);
  Record();
  player.Frames(12);
  // The first frame ends at 0.125 s, and the event at clip time 0 is delivered in it. The others
  // fall exactly on frames 2 and 8, since 2 x 0.125 is 0.25 and 8 x 0.125 is 1.
  EXPECT_EQ(Heard(), "start@0.125:Actor hit@0.250:Actor end@1.000:Actor");
  EXPECT_FALSE(actor->GetComponent<engine::Animation>()->IsPlaying());
  // Twelve frames reach 1.5 s, past the end of the clip. The arm stays at the last key and does
  // not spring back to 0.
  EXPECT_FLOAT_EQ(actor->GetTransform()->Children()[0]->LocalPosition().x, 10);
}

TEST_F(AnimationTest, CurvesAreSampledBetweenKeys) {
  GameObject* actor = Actor(false);
  player.Frames(5);  // playback starts in the first frame and advances 0.125 s in each
  // Five frames are 0.625 s, and at 10 units per second the arm is at 6.25.
  EXPECT_FLOAT_EQ(actor->GetTransform()->Children()[0]->LocalPosition().x, 6.25f);
  // The keys run from no rotation to half a turn about y. Midway is a quarter turn, with y and w
  // both at about 0.707; averaging the components without normalising would give 0.5.
  const std::vector<engine::Keyframe<engine::Quaternion>> turn = {{0, {0, 0, 0, 1}},
                                                                  {1, {0, 1, 0, 0}}};
  const engine::Quaternion half = engine::AnimationClip::Sample(turn, 0.5f);
  EXPECT_NEAR(half.y, std::sqrt(0.5f), 1e-5);
  EXPECT_NEAR(half.w, std::sqrt(0.5f), 1e-5);
}

TEST_F(AnimationTest, ALoopingClipFiresItsEventsOnEveryPass) {
  Actor(true);
  Record();
  // Eighteen frames are 2.25 s, which is two full passes and the third pass up to its "hit".
  player.Frames(18);
  // The second pass begins where the first ends: its start event comes in the same frame.
  EXPECT_EQ(Heard(),
            "start@0.125:Actor hit@0.250:Actor end@1.000:Actor start@1.000:Actor hit@1.250:Actor "
            "end@2.000:Actor start@2.000:Actor hit@2.250:Actor");
}

TEST_F(AnimationTest, WithoutARegisteredCallbackEventsAreDropped) {
  Actor(false);
  // No callback is registered yet, so this event and those of the clip are lost, not kept for the
  // later registration.
  state->DoString("events:onAnimationEvent('early')", "early");
  player.Frames(12);
  Record();
  state->DoString("events:onAnimationEvent('direct')", "direct");
  // Only the call made after registration is heard. Its time is the player's clock, 12 x 0.125 =
  // 1.5 s, because it does not come from the clip.
  EXPECT_EQ(Heard(), "direct@1.500:Actor");
}

// Resolves no references: the clip files of these tests hold none.
class NoReferences : public engine::FieldResolver {
 public:
  GameObject* ObjectAt(std::string_view) const override { return nullptr; }
  engine::Asset* AssetAt(std::string_view, std::string_view) const override { return nullptr; }
};

TEST_F(AnimationTest, ClipFilesAreReadAndBadOnesRefused) {
  const NoReferences none;
  // Goes through the decoder chosen by the file extension, as for an asset file. The span only
  // views the bytes of the text, which outlives the call.
  const auto decode = [&](const std::string& text) {
    return engine::AssetDecoders::Decode(
        engine::AssetDecoders::TypeForExtension("swing.anim"),
        std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), "",
        "Assets/swing.anim", "swing.anim", none);
  };
  auto* clip = dynamic_cast<engine::AnimationClip*>(decode(R"({"length": 2, "loop": true,
    "curves": [{"path": "Arm", "position": [{"time": 1, "value": [0, 5, 0]}, {"time": 0, "value": [0, 0, 0]}]}],
    "events": [{"time": 1.5, "function": "onAnimationEvent", "string": "late"},
               {"time": 0.5, "function": "onAnimationEvent", "string": "early"}]})"));
  ASSERT_NE(clip, nullptr);
  EXPECT_TRUE(clip->loop);
  // The keys are written in reverse order in the file, so a value halfway between 0 and 5 shows
  // that they were sorted while reading. The events are checked the same way below.
  EXPECT_FLOAT_EQ(engine::AnimationClip::Sample(clip->curves[0].position, 0.5f).y, 2.5f);
  ASSERT_EQ(clip->Events().size(), 2u);
  EXPECT_EQ(clip->Events()[0].stringParameter, "early");
  // The bad files are a length of zero, an event before time 0, a key before time 0 and a length
  // that is not a number.
  for (const char* bad :
       {R"({"length": 0})", R"({"length": 1, "events": [{"time": -1}]})",
        R"({"length": 1, "curves": [{"position": [{"time": -2}]}]})", R"({"length": "long"})"}) {
    // A bad clip is refused with an exception, so a caller does not receive a partly read one.
    EXPECT_THROW(decode(bad), engine::AssetError) << bad;
  }
}

}  // namespace
