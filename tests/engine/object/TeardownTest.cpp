#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/object/Behaviour.h"
#include "engine/object/FreeBitmap.h"
#include "engine/object/GameObject.h"
#include "engine/object/SizeClassPool.h"
#include "engine/object/TeardownBatch.h"
#include "engine/scene/Scene.h"
#include "support/TestPlayer.h"

namespace {

using engine::GameObject;
using engine::Object;
using engine::Ref;
using engine::TeardownBatch;

// Records its OnDestroy, and on it destroys `victim` at once and checks what an earlier
// object of the batch looks like from here.
class Dying : public engine::Behaviour {
 public:
  int* destroyed = nullptr;
  GameObject* victim = nullptr;
  Ref<Dying> earlierBehaviour;
  Ref<GameObject> earlierObject;
  int* sawEarlierGone = nullptr;  // counts the checks that held

 protected:
  void OnDestroy() override {
    ++*destroyed;
    if (earlierObject.Serial() != 0) {
      // Its components are gone; the object itself is torn down and hidden from lookups.
      const bool gone = earlierBehaviour.IsNull() && earlierObject &&
                        earlierObject->IsDestroyRequested() &&
                        GameObject::Find(earlierObject->Name()) == nullptr;
      if (gone) ++*sawEarlierGone;
    }
    if (victim != nullptr) Object::DestroyImmediate(victim);
  }
};

class TeardownTest : public ::testing::Test {
 protected:
  // Roots over three blocks, each with a Dying behaviour, and a survivor at each end.
  void MakeRoots(size_t count) {
    first_ = GameObject::Create("first");
    for (size_t i = 0; i < count; ++i) {
      GameObject* go = GameObject::Create("root" + std::to_string(i));
      go->AddComponent<Dying>()->destroyed = &destroyed_;
      roots_.push_back(go);
      refs_.emplace_back(go);
    }
    last_ = GameObject::Create("last");
  }
  Dying* DyingOf(size_t i) { return roots_[i]->GetComponent<Dying>(); }
  void ExpectOnlySurvivors() {
    for (size_t i = 0; i < refs_.size(); ++i)
      EXPECT_TRUE(refs_[i].IsNull()) << i;
    const auto& roots = first_->GetScene()->Roots();
    ASSERT_EQ(roots.size(), 2u);
    EXPECT_EQ(roots[0]->GetGameObject(), first_);
    EXPECT_EQ(roots[1]->GetGameObject(), last_);
  }

  orvo::test::TestPlayer player;
  int destroyed_ = 0;
  GameObject* first_ = nullptr;
  GameObject* last_ = nullptr;
  std::vector<GameObject*> roots_;
  std::vector<Ref<GameObject>> refs_;
};

// A hook in the first block destroys an object of the last block outright, and a hook in the
// last block looks at an object of the first: each object is destroyed once, the batch skips
// the one already gone, and the later hook sees the earlier object torn down, never freed.
TEST_F(TeardownTest, HooksAcrossBlocksSeeEarlierObjectsGoneAndMayDestroyLaterOnes) {
  const size_t count = 2 * TeardownBatch::kBlockSize + 5;
  MakeRoots(count);
  const size_t early = 3;
  const size_t late = count - 2;
  DyingOf(early)->victim = roots_[late + 1];
  int sawEarlierGone = 0;
  Dying* watcher = DyingOf(late);
  watcher->earlierBehaviour = DyingOf(early);
  watcher->earlierObject = roots_[early];
  watcher->sawEarlierGone = &sawEarlierGone;
  const size_t before = player->Objects().Count();
  player->Step();
  for (GameObject* go : roots_)
    Object::Destroy(go);
  player->Step();
  EXPECT_EQ(destroyed_, static_cast<int>(count));
  EXPECT_EQ(sawEarlierGone, 1);
  ExpectOnlySurvivors();
  EXPECT_EQ(player->Objects().Count(), before - 3 * count);
}

// A hook destroys the live parent of an object torn down earlier in the same batch: that
// parent's teardown frees the earlier object, and the batch must not touch it again.
TEST_F(TeardownTest, HookDestroyingTheParentOfAnEarlierObjectFreesItOnce) {
  GameObject* parent = GameObject::Create("parent");
  MakeRoots(TeardownBatch::kBlockSize + 3);
  roots_[0]->GetTransform()->SetParent(parent->GetTransform());
  DyingOf(TeardownBatch::kBlockSize + 1)->victim = parent;
  const Ref<GameObject> parentRef(parent);
  player->Step();
  for (GameObject* go : roots_)
    Object::Destroy(go);
  player->Step();
  EXPECT_TRUE(parentRef.IsNull());
  EXPECT_EQ(destroyed_, static_cast<int>(roots_.size()));
  ExpectOnlySurvivors();
}

TEST(FreeBitmapTest, HandsOutTheLowestFreeIndexFirst) {
  engine::FreeBitmap bitmap;
  EXPECT_EQ(bitmap.TakeLowest(), engine::FreeBitmap::kNone);
  bitmap.Grow(200, true);
  for (size_t i = 0; i < 200; ++i)
    ASSERT_EQ(bitmap.TakeLowest(), i);
  EXPECT_EQ(bitmap.TakeLowest(), engine::FreeBitmap::kNone);
  for (size_t i : {150u, 3u, 64u, 199u, 63u})
    bitmap.Release(i);
  for (size_t i : {3u, 63u, 64u, 150u, 199u})
    EXPECT_EQ(bitmap.TakeLowest(), i);
  bitmap.Grow(10, false);
  EXPECT_EQ(bitmap.FreeCount(), 0u);
  bitmap.Release(205);
  EXPECT_EQ(bitmap.TakeLowest(), 205u);
}

// Blocks freed in any order come back lowest first, so objects made in a row lie in a row.
TEST(SizeClassPoolTest, ReusesFreedBlocksInAddressOrder) {
  if (!engine::SizeClassPool::kPooling) GTEST_SKIP() << "the pool forwards under ASan";
  engine::SizeClassPool pool;
  constexpr size_t kSize = 104;  // more than one chunk's worth below
  std::vector<void*> blocks;
  for (int i = 0; i < 1500; ++i)
    blocks.push_back(pool.Allocate(kSize));
  for (void* b : blocks)
    ASSERT_EQ(reinterpret_cast<uintptr_t>(b) % engine::SizeClassPool::kAlignment, 0u);
  std::vector<void*> shuffled = blocks;
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
  for (void* b : shuffled)
    pool.Deallocate(b, kSize);
  for (void* expected : blocks)
    ASSERT_EQ(pool.Allocate(kSize), expected);
  const size_t reserved = pool.ReservedBytes();
  // Other sizes have their own chunks; large ones go to the global allocator.
  void* other = pool.Allocate(24);
  void* large = pool.Allocate(engine::SizeClassPool::kMaxPooledSize + 1);
  EXPECT_EQ(pool.ReservedBytes(), reserved + engine::SizeClassPool::kChunkBytes);
  pool.Deallocate(large, engine::SizeClassPool::kMaxPooledSize + 1);
  pool.Deallocate(other, 24);
  for (void* b : blocks)
    pool.Deallocate(b, kSize);
}

}  // namespace
