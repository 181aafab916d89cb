// An authoring error: a bad authored value (an index outside its array, an empty array where
// one entry is drawn, a missing reference). Thrown out of the operation; the frame loop logs it
// with the component's name and goes on.
#pragma once

#include <stdexcept>
#include <string>

namespace denim {

class ContentError : public std::runtime_error {
 public:
  explicit ContentError(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace denim
