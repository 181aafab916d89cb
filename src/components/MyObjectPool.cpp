/*
 * Hands out ready-made scene objects from queues keyed by indexTag. Awake registers the instance
 * and fills the queues if makeBoolsAuto is set; otherwise MakePoolsCall has to run before a spawn,
 * or the lookup throws. Every spawn goes through Next, which moves the front object to the back,
 * so an object still in use comes round again after as many calls as its pool has objects. The
 * resettable and particle spawns check the front object before calling Next, so a failed check
 * leaves the queue as it was.
 */
#include "components/MyObjectPool.h"

#include <string>

#include "platform/Singleton.h"
#include "platform/render/ParticleSystem.h"

namespace denim {

Ref<MyObjectPool> MyObjectPool::instance;

void MyObjectPool::Awake() {
  // A rejected duplicate stops here, before it builds objects of its own.
  if (!RegisterSingleton(instance, this, SingletonRule::DestroyDuplicate)) return;
  if (makeBoolsAuto) MakePools();
}

void MyObjectPool::MakePools() {
  poolDictionary.clear();
  creatingObjectsDone = false;
  for (const Pool& pool : pools) {
    // Checked before this pool's objects are made, since a second entry would replace the first
    // queue. The throw leaves creatingObjectsDone false.
    if (poolDictionary.count(pool.indexTag)) {
      throw ContentError("two pools with indexTag " + std::to_string(pool.indexTag));
    }
    std::deque<Ref<SceneObject>> queue;
    for (int i = 0; i < pool.size; ++i) {
      SceneObject* o = Instantiate(pool.prefap);
      o->SetActive(false);
      o->transform()->SetParent(transform(), true);
      queue.push_back(Ref<SceneObject>(o));
    }
    poolDictionary[pool.indexTag] = std::move(queue);
  }
  creatingObjectsDone = true;
}

std::deque<Ref<SceneObject>>& MyObjectPool::QueueOf(int id) {
  auto it = poolDictionary.find(id);
  if (it == poolDictionary.end()) throw ContentError("no pool with id " + std::to_string(id));
  // A pool with a size of zero or less has an empty queue, and front() on that would be undefined.
  if (it->second.empty()) throw ContentError("pool " + std::to_string(id) + " is empty");
  return it->second;
}

SceneObject* MyObjectPool::Next(int id) {
  auto& queue = QueueOf(id);
  Ref<SceneObject> front = queue.front();
  // From a queue A, B, C this hands out A and leaves B, C, A. Callers place the object after it
  // has been activated.
  queue.pop_front();
  queue.push_back(front);
  front->SetActive(true);
  return front.Get();
}

IObjectPoolObjects* MyObjectPool::Resetable(SceneObject* o) {
  // The first component in list order that implements the interface is used; null means none does.
  for (const auto& c : o->Components()) {
    if (auto* r = dynamic_cast<IObjectPoolObjects*>(c.get())) return r;
  }
  return nullptr;
}

void MyObjectPool::SpawnFromPool(int id, Vec3 position) {
  SpawnFromPoolAndReturn(id, position);
}

void MyObjectPool::SpawnFromPool(int id, Vec3 position, Quat rotation) {
  SpawnFromPoolAndReturn(id, position, rotation);
}

void MyObjectPool::SpawnFromPool(int id, Vec3 position, Transform* parent) {
  SceneObject* o = Next(id);
  o->transform()->SetPosition(position);
  o->transform()->SetParent(parent, true);
}

SceneObject* MyObjectPool::SpawnFromPoolAndReturn(int id, Vec3 position) {
  SceneObject* o = Next(id);
  o->transform()->SetPosition(position);
  return o;
}

SceneObject* MyObjectPool::SpawnFromPoolAndReturn(int id, Vec3 position, Quat rotation) {
  SceneObject* o = Next(id);
  o->transform()->SetPosition(position);
  o->transform()->SetRotation(rotation);
  return o;
}

SceneObject* MyObjectPool::NextResetable(int id, Vec3 position) {
  // A front object that cannot be reset is not handed out.
  if (!Resetable(QueueOf(id).front().Live())) {
    throw ContentError("pool " + std::to_string(id) + " object has no IObjectPoolObjects");
  }
  SceneObject* o = Next(id);
  o->transform()->SetPosition(position);
  return o;
}

void MyObjectPool::SpawnResetableFromPool(int id, Vec3 position) {
  // NextResetable has already confirmed the interface, so the result needs no null check here.
  Resetable(NextResetable(id, position))->ResetBeforeRespawn();
}

void MyObjectPool::SpawnResetableFromPool(int id, Vec3 position, Quat rotation) {
  SceneObject* o = NextResetable(id, position);
  // The reset runs after the position is set but before the rotation, so the caller's rotation
  // wins over one the reset may set.
  Resetable(o)->ResetBeforeRespawn();
  o->transform()->SetRotation(rotation);
}

void MyObjectPool::SpawnResetableFromPool(int id, Vec3 position, Quat rotation, Vec3 target) {
  SceneObject* o = NextResetable(id, position);
  Resetable(o)->ResetBeforeRespawn(target);
  o->transform()->SetRotation(rotation);
}

void MyObjectPool::SpawnResetableFromPool(int id, Vec3 position, Vec3 target) {
  Resetable(NextResetable(id, position))->ResetBeforeRespawn(target);
}

void MyObjectPool::SpawnParticleFromPool(int id, Vec3 position) {
  // Only looks at the front object; Next below then returns this same one, so its particle system
  // is known to exist.
  SceneObject* front = QueueOf(id).front().Live();
  if (!front->GetComponent<ParticleSystem>()) {
    throw ContentError("pool " + std::to_string(id) + " object has no particle effect");
  }
  SceneObject* o = Next(id);
  o->transform()->SetPosition(position);
  o->GetComponent<ParticleSystem>()->Play();
}

SceneObject* MyObjectPool::ReturnFromPool(int id) {
  return Next(id);
}

void MyObjectPool::ResetPool() {
  for (auto& [tag, queue] : poolDictionary) {
    // The size is fixed first because the loop pushes back what it pops; n turns bring the queue
    // to its starting order.
    const size_t n = queue.size();
    for (size_t i = 0; i < n; ++i) {
      Ref<SceneObject> o = queue.front();
      queue.pop_front();
      // An empty reference is skipped but still requeued, so the pool keeps its length and order.
      if (o) {
        o->SetActive(false);
        o->transform()->SetParent(transform(), true);
      }
      queue.push_back(o);
    }
  }
}

}  // namespace denim
