// One entry of an authored array, drawn at random: an int in [0, size). An empty array is an
// authoring error.
#pragma once

#include <string>
#include <vector>

#include "platform/ContentError.h"
#include "platform/Random.h"

namespace denim {

template <class T>
const T& PickOne(const std::vector<T>& items, const char* what) {
  if (items.empty()) throw ContentError(std::string(what) + " is empty");
  return items[static_cast<size_t>(Random::Range(0, static_cast<int>(items.size())))];
}

}  // namespace denim
