// The system share sheet as the game sees it: a request of one file (by its path), a
// subject, a text and a link, and a handler that gets the result and the target the player
// chose. The handler runs on the main thread at step 5 of a later frame, never inside Share.
// The run installs its sheet with SetCurrent; with none installed, a share fails with one
// line and no handler runs (there is no frame to deliver it in).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/services/CallbackQueue.h"

namespace denim {

class World;

enum class ShareResult : uint8_t { Shared, NotShared, Failed };
// "Shared", "NotShared", "Failed".
const char* ShareResultName(ShareResult result);

using ShareHandler = std::function<void(ShareResult result, const std::string& target)>;

struct ShareContent {
  std::string file;  // path of the file to share
  std::string subject;
  std::string text;
  std::string url;
};

class ShareSheet {
 public:
  virtual ~ShareSheet() = default;
  virtual void Share(const ShareContent& content, ShareHandler handler) = 0;

  static ShareSheet& Current();
  static void SetCurrent(ShareSheet* sheet);  // not owned; nullptr: shares fail

  // The `share` trace event of a finished share.
  static void TraceShare(const ShareContent& content, ShareResult result, const std::string& target,
                         const std::string& copy = "");
};

// A share in the order the game builds it: file, subject, text, link, handler, then Share().
class ShareRequest {
 public:
  ShareRequest& AddFile(const std::string& path) {
    content_.file = path;
    return *this;
  }
  ShareRequest& SetSubject(const std::string& s) {
    content_.subject = s;
    return *this;
  }
  ShareRequest& SetText(const std::string& s) {
    content_.text = s;
    return *this;
  }
  ShareRequest& SetUrl(const std::string& s) {
    content_.url = s;
    return *this;
  }
  ShareRequest& SetCallback(ShareHandler h) {
    handler_ = std::move(h);
    return *this;
  }
  // Hands the request to the current sheet.
  void Share() { ShareSheet::Current().Share(content_, handler_); }

 private:
  ShareContent content_;
  ShareHandler handler_;
};

// The desktop sheet: copies the file into the pictures folder under a name not taken yet
// ("Denim Atelier 001.png", 002, ...) with a sidecar of subject, text and link ("Denim Atelier
// 001.json"), both written through Files. The result is Shared with the target
// "Pictures folder", or Failed (one error line) when the file cannot be read or the folder
// is missing or cannot be written.
class DesktopShareSheet final : public ShareSheet {
 public:
  static constexpr const char* kTarget = "Pictures folder";

  explicit DesktopShareSheet(std::string picturesDir) : folder_(std::move(picturesDir)) {}
  void Attach(World& world) { queue_.Attach(world); }

  void Share(const ShareContent& content, ShareHandler handler) override;

 private:
  // The copy's path without extension, or "" (logged) when it cannot be made.
  std::string CopyInto(const ShareContent& content);
  std::string FreeStem() const;

  std::string folder_;
  CallbackQueue queue_;
};

// A recording sheet for tests: keeps every request and reports `result` and `target`.
class RecordingShareSheet final : public ShareSheet {
 public:
  void Attach(World& world) { queue_.Attach(world); }
  void Share(const ShareContent& content, ShareHandler handler) override;
  // Runs the pending handlers now (tests without frames).
  void Deliver() { queue_.PumpAll(); }

  std::vector<ShareContent> requests;
  ShareResult result = ShareResult::Shared;
  std::string target = "Recorder";

 private:
  CallbackQueue queue_;
};

}  // namespace denim
