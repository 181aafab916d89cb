/*
 * Checks the order in which MyObjectPool hands out its objects, and what it refuses. Make builds a
 * pool in the test's World from templates supplied by Burst; the tests then follow object
 * identity, position and active state through spawn, return and reset.
 */
#include "components/MyObjectPool.h"

#include <gtest/gtest.h>

#include "platform/Trace.h"
#include "platform/render/ParticleSystem.h"

namespace denim {
namespace {

class PoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Trace::CaptureToMemory();
    MyObjectPool::instance = nullptr;
  }
  void TearDown() override { Trace::Close(); }
  MyObjectPool* Make(std::vector<Pool> pools) {
    SceneObject* o = world.CreateObject("ObjectPool");
    // The pools are assigned after AddComponent but inside the scope; the tests expect them to be
    // built by the time Make returns.
    World::BuildScope scope(world);
    auto* p = o->AddComponent<MyObjectPool>();
    p->pools = std::move(pools);
    return p;
  }
  static Template Burst(const std::string& name) {
    // Captures the name by value because the template is called after Burst has returned. Play on
    // awake is off, so a playing system shows that a spawn started it.
    return [name](Transform* parent) {
      SceneObject* o = World::Current().CreateObject(name, parent);
      o->AddComponent<ParticleSystem>()->playOnAwake = false;
      return o;
    };
  }
  World world;
};

TEST_F(PoolTest, HandsOutInTurnAndAThirdCallMovesTheFirstStillActiveObject) {
  MyObjectPool* pool = Make({Pool{0, Burst("a"), 2}});
  ASSERT_TRUE(pool->creatingObjectsDone);
  SceneObject* a = pool->SpawnFromPoolAndReturn(0, {1, 0, 0});
  SceneObject* b = pool->SpawnFromPoolAndReturn(0, {2, 0, 0});
  // With two objects the queue runs a, b, a: the third call moves a from x = 1 to x = 3, and b is
  // next in line.
  SceneObject* again = pool->SpawnFromPoolAndReturn(0, {3, 0, 0});
  EXPECT_NE(a, b);
  EXPECT_EQ(again, a);
  EXPECT_TRUE(a->activeSelf());
  EXPECT_EQ(a->transform()->Position(), Vec3(3, 0, 0));
  // ReturnFromPool activates without moving.
  SceneObject* r = pool->ReturnFromPool(0);
  EXPECT_EQ(r, b);
  EXPECT_EQ(b->transform()->Position(), Vec3(2, 0, 0));
}

TEST_F(PoolTest, ResetPoolDeactivatesEverythingAndKeepsTheOrder) {
  MyObjectPool* pool = Make({Pool{0, Burst("a"), 3}});
  SceneObject* first = pool->SpawnFromPoolAndReturn(0, {});
  pool->SpawnFromPoolAndReturn(0, {});
  // After two of three objects are handed out, the front is the third one. The reset must leave it
  // there, so the next spawn returns it and not the first.
  SceneObject* front = pool->poolDictionary[0].front().Get();
  pool->ResetPool();
  for (auto& o : pool->poolDictionary[0]) EXPECT_FALSE(o->activeSelf());
  EXPECT_EQ(pool->SpawnFromPoolAndReturn(0, {}), front);
  EXPECT_NE(front, first);
}

TEST_F(PoolTest, BadIdsAndDuplicateTagsAreAuthoringErrorsThatHandOutNothing) {
  MyObjectPool* pool = nullptr;
  // Guard records the build failure as one error event and lets the test go on with the half-built
  // pool.
  world.Guard(nullptr, "build", [&] {
    pool = Make({Pool{0, Burst("a"), 1}, Pool{0, Burst("b"), 1}});
  });
  ASSERT_NE(pool, nullptr);
  EXPECT_FALSE(pool->creatingObjectsDone);
  EXPECT_EQ(pool->poolDictionary.size(), 1u);
  EXPECT_EQ(Trace::Events("error").size(), 1u);
  EXPECT_THROW(pool->SpawnParticleFromPool(7, {}), ContentError);
  EXPECT_THROW(pool->SpawnResetableFromPool(0, {}), ContentError);  // no IObjectPoolObjects
  EXPECT_FALSE(pool->poolDictionary[0].front()->activeSelf());      // nothing handed out
  // The pool holds one object, so the front is the same object before and after the spawn.
  pool->SpawnParticleFromPool(0, {0, 0.75f, 1});
  EXPECT_TRUE(pool->poolDictionary[0].front()->GetComponent<ParticleSystem>()->isPlaying());
}

}  // namespace
}  // namespace denim
