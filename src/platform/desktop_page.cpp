#include "platform/Page.h"

namespace denim {

// A durable write is on the disk already.
void KeepDataFolder() {}

// The copy in the pictures folder is the share.
void OfferFile(const std::string&, const std::string&, const std::string&, const std::string&) {}

int EndOfMain(int status) {
  return status;
}

}  // namespace denim
