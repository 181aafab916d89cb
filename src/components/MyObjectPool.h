// Keeps, for each of a few templates, a fixed number of ready-made objects and hands them out
// in turn. Handing out only activates, places and requeues an object; there is no return.
#pragma once

#include <deque>
#include <map>
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Ref.h"
#include "platform/World.h"

namespace denim {

// What a pooled object may implement to be reset when handed out.
class IObjectPoolObjects {
 public:
  virtual ~IObjectPoolObjects() = default;
  virtual void ResetBeforeRespawn() = 0;
  virtual void ResetBeforeRespawn(Vec3 pos) = 0;
};

struct Pool {
  int indexTag = 0;
  Template prefap;
  int size = 0;
};

class MyObjectPool : public Component {
 public:
  static Ref<MyObjectPool> instance;

  bool makeBoolsAuto = true;
  std::vector<Pool> pools;
  std::map<int, std::deque<Ref<SceneObject>>> poolDictionary;
  bool creatingObjectsDone = false;

  void Awake() override;

  void SpawnFromPool(int id, Vec3 position);
  void SpawnFromPool(int id, Vec3 position, Quat rotation);
  void SpawnFromPool(int id, Vec3 position, Transform* parent);
  SceneObject* SpawnFromPoolAndReturn(int id, Vec3 position);
  SceneObject* SpawnFromPoolAndReturn(int id, Vec3 position, Quat rotation);
  void SpawnResetableFromPool(int id, Vec3 position);
  void SpawnResetableFromPool(int id, Vec3 position, Quat rotation);
  void SpawnResetableFromPool(int id, Vec3 position, Quat rotation, Vec3 target);
  void SpawnResetableFromPool(int id, Vec3 position, Vec3 target);
  void SpawnParticleFromPool(int id, Vec3 position);
  SceneObject* ReturnFromPool(int id);
  void ResetPool();
  void MakePoolsCall() { MakePools(); }

 private:
  void MakePools();
  // The front object of pool `id`, activated and moved to the back; throws for a missing or
  // empty pool, handing out nothing.
  SceneObject* Next(int id);
  // Next, placed at `position`, for the resettable spawns.
  SceneObject* NextResetable(int id, Vec3 position);
  // Checks the hand-out can be done before anything moves.
  std::deque<Ref<SceneObject>>& QueueOf(int id);
  static IObjectPoolObjects* Resetable(SceneObject* o);
};

}  // namespace denim
