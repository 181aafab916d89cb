// The service stand-ins of one run (the simulated ad network, the analytics file, the desktop
// share sheet), made from the options and the folders, installed as the current SDKs while
// they live and attached to the run's World.
#pragma once

#include <memory>

#include "platform/services/AdNetworkProfile.h"
#include "platform/services/AdSettings.h"

namespace denim {

class World;
class SimulatedAdNetwork;
class FileAnalytics;
class DesktopShareSheet;

class RunServices {
 public:
  // Reads the ad settings from the data folder and the environment (Files' roots are set),
  // the one time a run reads them, and installs them as the current ones. `debuggerButton`
  // (--ads-debug) goes with them to the game.
  explicit RunServices(const AdNetworkProfile& spec, bool debuggerButton = false);
  ~RunServices();
  RunServices(const RunServices&) = delete;
  RunServices& operator=(const RunServices&) = delete;

  void Attach(World& world);

  SimulatedAdNetwork& Ads() { return *ads_; }

 private:
  AdSettings settings_;
  std::unique_ptr<SimulatedAdNetwork> ads_;
  std::unique_ptr<FileAnalytics> analytics_;
  std::unique_ptr<DesktopShareSheet> share_;
};

}  // namespace denim
