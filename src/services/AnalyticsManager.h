// The game's only contact with the analytics SDK: initialises it and sends "Game Launched"
// at every load of the game scene (every level), and forwards completion, failure and
// purchase events for authored bindings.
#pragma once

#include <string>

#include "platform/Component.h"
#include "platform/Ref.h"

namespace denim {

class AnalyticsManager : public Component {
 public:
  static Ref<AnalyticsManager> instance;

  // What a second reporter in one scene warns; it still sends its own event.
  static constexpr const char* kSingletonWarning = " AS Singletone Error";

  void Awake() override;
  void Start() override;

  void ReportEventComplete(const std::string& eventName);
  void ReportEventFail(const std::string& eventName);

 private:
  void TrackIAP(const std::string& currency, int amount, const std::string& itemType,
                const std::string& itemId, const std::string& cartType, const std::string& receipt,
                const std::string& signature);
};

}  // namespace denim
