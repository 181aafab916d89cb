/*
 * Builds a run's services, publishes them through each SDK's SetCurrent for as long as the object
 * lives, and hands the World to the ads and the share sheet.
 */
#include "app/RunServices.h"

#include "platform/Files.h"
#include "platform/services/AdSettings.h"
#include "platform/services/FileAnalytics.h"
#include "platform/services/ShareSheet.h"
#include "platform/services/SimulatedAdNetwork.h"

namespace denim {

// Members are built in declaration order, so settings_ is loaded before ads_ is given it.
RunServices::RunServices(const AdNetworkProfile& spec, bool debuggerButton)
    : settings_(AdSettings::Load(Files::DataDir())),
      ads_(std::make_unique<SimulatedAdNetwork>(spec, settings_)),
      analytics_(
          std::make_unique<FileAnalytics>(Files::DataDir() + "/" + FileAnalytics::kFileName)),
      share_(std::make_unique<DesktopShareSheet>(Files::PicturesDir())) {
  settings_.debuggerButton = debuggerButton;
  AdSettings::SetCurrent(&settings_);
  AdSdk::SetCurrent(ads_.get());
  AnalyticsSdk::SetCurrent(analytics_.get());
  ShareSheet::SetCurrent(share_.get());
}

// The body runs before the members are destroyed, so no current pointer is left aimed at a dead
// service.
RunServices::~RunServices() {
  AdSettings::SetCurrent(nullptr);
  AdSdk::SetCurrent(nullptr);
  AnalyticsSdk::SetCurrent(nullptr);
  ShareSheet::SetCurrent(nullptr);
}

void RunServices::Attach(World& world) {
  ads_->Attach(world);
  share_->Attach(world);
}

}  // namespace denim
