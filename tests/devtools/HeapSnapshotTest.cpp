// Heap snapshots written by scripts, and heapdiff finding what grew between two of them.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <fstream>
#include <sstream>

#include "devtools/OrvoProcess.h"
#include "lua/ScriptError.h"
#include "orvo/HeapDiff.h"
#include "script/ScriptGame.h"

namespace {

using orvo::host::DiffHeapSnapshots;
using orvo::test::ScriptGame;

// A file that cannot be opened gives an empty string, which the tests then see as a JSON parse
// error.
std::string Read(const std::string& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class HeapSnapshotTest : public ::testing::Test {
 protected:
  // `things` exists before the first snapshot, so later growth inside it can be told apart from a
  // table that is new as a whole.
  void SetUp() override {
    game.Write("Assets/Lua/main.lua", R"(
things = {}
function Update() end
Orvo.ForLua.startLuaLooper()
)");
    game.Start();
    game.Run("require 'main'");
  }
  // The script leaves the path of the written file in a global, the way back into C++; an empty
  // string means there was none.
  std::string Snapshot(const std::string& name) {
    game.Run("__file = Orvo.LuaMemory.WriteHeapSnapshot('snapshots/" + name + "')");
    return game.Env().Globals().GetString("__file").value_or("");
  }
  ScriptGame game;
};

TEST_F(HeapSnapshotTest, HeapdiffNamesTheGlobalsALeakHangsFrom) {
  const std::string before = Snapshot("a.json");
  // Relative names land in the game's writable folder.
  EXPECT_NE(before.find("/files/snapshots/a.json"), std::string::npos) << before;
  game.Run(R"(
leaked = {}
for i = 1, 200 do leaked[i] = {i, {}} end
for i = 1, 20 do things[i] = {} end
)");
  const std::string after = Snapshot("b.json");
  const auto growth = DiffHeapSnapshots(before, after);
  ASSERT_GE(growth.size(), 2u);
  EXPECT_EQ(growth[0].path, "_G.leaked");
  EXPECT_EQ(growth[0].objects, 401);  // the table, its 200 rows and their inner tables
  // The table itself was already in the first snapshot, so only the 20 tables added to it count,
  // while `leaked` counts itself too.
  EXPECT_EQ(growth[1].path, "_G.things");
  EXPECT_EQ(growth[1].objects, 20);
  EXPECT_GT(growth[0].bytes, growth[1].bytes);

  std::ostringstream out;
  std::ostringstream err;
  // With --top 1 only the largest entry is printed, and the output must mention --all for the
  // rest.
  EXPECT_EQ(orvo::host::RunHeapDiffCommand({before, after, "--top", "1"}, out, err), 0);
  EXPECT_NE(out.str().find("_G.leaked"), std::string::npos) << out.str();
  EXPECT_EQ(out.str().find("_G.things"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("--all"), std::string::npos) << out.str();

  // Nothing new between two snapshots of a still game.
  const std::string again = Snapshot("c.json");
  // `leaked` is still alive but is in both files, so it is not growth. Other small changes between
  // the snapshots are allowed.
  const auto none = DiffHeapSnapshots(after, again);
  for (const auto& g : none)
    EXPECT_EQ(g.path.find("leaked"), std::string::npos) << g.path;
}

TEST_F(HeapSnapshotTest, TheFileListsRootsAndEveryObjectWithItsFirstEdge) {
  game.Run("shared = {}; holder = {a = shared, b = shared}; co = coroutine.create(function() end)");
  const std::string file = Snapshot("s.json");
  rapidjson::Document doc;
  doc.Parse(Read(file).c_str());
  ASSERT_FALSE(doc.HasParseError());
  bool engineRoot = false;
  for (const auto& root : doc["roots"].GetArray()) {
    engineRoot = engineRoot ||
                 (std::string(root["kind"].GetString()) == "engine" &&
                  std::string(root["name"].GetString()).find("LuaLooper") != std::string::npos);
  }
  EXPECT_TRUE(engineRoot) << "the looper's reference to Update is a root held by the engine";
  int sharedCount = 0;
  bool thread = false;
  // Each object is an array, with its type at index 2 and the edge it was reached by at index 5.
  for (const auto& o : doc["objects"].GetArray()) {
    const std::string edge = o[5].GetString();
    // The table can be reached by three edges, so all three are counted: a sum of 1 means that it
    // was written once, whichever was chosen.
    sharedCount += edge == ".shared" || edge == ".a" || edge == ".b";
    thread = thread || std::string(o[2].GetString()) == "thread";
  }
  EXPECT_EQ(sharedCount, 1) << "the shared table is listed once, under its shortest path";
  EXPECT_TRUE(thread);
  // A path that cannot be written must reach the script as an error, not pass silently.
  EXPECT_THROW(game.Run("Orvo.LuaMemory.WriteHeapSnapshot('/proc/no/such/place.json')"),
               orvo::lua::ScriptError);
}

TEST(HeapSnapshotHostTest, TheHostOptionWritesOneWhenTheRunEnds) {
  orvo::test::TempDir folder;
  folder.Write("Assets/Lua/main.lua", "kept = {marker = {}}\n");
  const std::string file = folder.Str() + "/end.json";
  orvo::test::OrvoProcess run(
      {"run", folder.Str(), "--headless", "--frames", "2", "--heap-snapshot", file});
  // The file is written as the run ends, so it can be read only after Wait.
  EXPECT_EQ(run.Wait(), 0) << run.Output();
  rapidjson::Document doc;
  doc.Parse(Read(file).c_str());
  ASSERT_FALSE(doc.HasParseError()) << run.Output();
  bool marker = false;
  for (const auto& o : doc["objects"].GetArray())
    marker = marker || std::string(o[5].GetString()) == ".marker";
  EXPECT_TRUE(marker);
}

TEST(HeapDiffTest, FilesThatAreNoSnapshotsAreNamed) {
  orvo::test::TempDir folder;
  const std::string good =
      folder
          .Write("good.json",
                 R"({"format":"orvo-heap-snapshot","version":1,"roots":[],"objects":[]})")
          .string();
  // Each content gets one step further than the one before: JSON, format, object list, then single
  // records. The last record starts with 2 and is still reported as object 1, so the message
  // counts positions from 1.
  const std::pair<const char*, const char*> cases[] = {
      {"{not json", "JSON error"},
      {R"({"format":"other"})", "not a heap snapshot"},
      {R"({"format":"orvo-heap-snapshot"})", "without \"objects\""},
      {R"({"format":"orvo-heap-snapshot","objects":[[1,2,"table",3,5,"x"]]})", "object 1"},
      {R"({"format":"orvo-heap-snapshot","objects":[[2,2,"table",3,0,"x"]]})", "object 1"},
  };
  for (const auto& [content, mention] : cases) {
    const std::string bad = folder.Write("bad.json", content).string();
    try {
      // The good file comes first, so the error can only come from the second, and the message
      // must name that one.
      DiffHeapSnapshots(good, bad);
      ADD_FAILURE() << "accepted " << content;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(bad), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(mention), std::string::npos) << e.what();
    }
  }
  std::ostringstream out;
  std::ostringstream err;
  // A missing argument gives 2, a file that cannot be read gives 1, and a finished comparison
  // gives 0 even when nothing grew.
  EXPECT_EQ(orvo::host::RunHeapDiffCommand({good}, out, err), 2);
  EXPECT_EQ(orvo::host::RunHeapDiffCommand({good, folder.Str() + "/missing.json"}, out, err), 1);
  EXPECT_NE(err.str().find("missing.json"), std::string::npos);
  EXPECT_EQ(orvo::host::RunHeapDiffCommand({good, good}, out, err), 0);
  EXPECT_NE(out.str().find("nothing grew"), std::string::npos);
}

}  // namespace
