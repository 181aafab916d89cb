#include "platform/Object.h"

#include <vector>

namespace denim {

namespace {
// Generation per slot; a slot is reused with a higher generation after its object died.
struct LifeTable {
  std::vector<uint32_t> generations{0};  // slot 0 is never handed out
  std::vector<uint32_t> freeSlots;
};

LifeTable& Table() {
  static LifeTable table;
  return table;
}
}  // namespace

Object::Object() {
  LifeTable& t = Table();
  if (!t.freeSlots.empty()) {
    life_.slot = t.freeSlots.back();
    t.freeSlots.pop_back();
  } else {
    life_.slot = static_cast<uint32_t>(t.generations.size());
    t.generations.push_back(0);
  }
  life_.generation = ++t.generations[life_.slot];
}

Object::~Object() {
  LifeTable& t = Table();
  ++t.generations[life_.slot];
  t.freeSlots.push_back(life_.slot);
}

bool Object::IsLive(LifeId id) {
  const LifeTable& t = Table();
  return id.generation != 0 && id.slot < t.generations.size() &&
         t.generations[id.slot] == id.generation;
}

}  // namespace denim
