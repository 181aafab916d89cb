// A component that writes every hook it gets into a shared journal, for order tests.
#pragma once

#include <string>
#include <vector>

#include "platform/Component.h"

namespace denim::testing {

struct Journal {
  // Recorders that point at the same journal add here in call order, so the lines show the order
  // across objects.
  std::vector<std::string> lines;
  void Add(const std::string& s) { lines.push_back(s); }
  std::vector<std::string> Take() {
    std::vector<std::string> out;
    // The swap leaves the journal empty, so the next Take returns only what was added since.
    out.swap(lines);
    return out;
  }
};

class Recorder : public Component {
 public:
  // Not owned: it must outlive the hooks, OnDestroy included. Null turns recording off.
  Journal* journal = nullptr;
  std::string tagName;

  void Awake() override { Log("Awake"); }
  void OnEnable() override { Log("OnEnable"); }
  void Start() override { Log("Start"); }
  void Update() override { Log("Update"); }
  void LateUpdate() override { Log("LateUpdate"); }
  void FixedUpdate() override { Log("FixedUpdate"); }
  void OnDisable() override { Log("OnDisable"); }
  void OnDestroy() override { Log("OnDestroy"); }

  void Log(const std::string& hook) {
    // With the tag "a", Start is recorded as "a.Start".
    if (journal) journal->Add(tagName + "." + hook);
  }
};

}  // namespace denim::testing
