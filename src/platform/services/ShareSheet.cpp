/*
 * Delivers a share request to the installed sheet and reports how it went. The desktop sheet does
 * its file work inside Share: it copies the file and a JSON sidecar into the pictures folder, then
 * offers the copy. The trace event and the handler go through the callback queue, so they run in a
 * later frame. The recording sheet posts in the same way but touches no files. Without an
 * installed sheet, the fallback logs and traces a failure at once.
 */
#include "platform/services/ShareSheet.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Page.h"
#include "platform/Trace.h"

namespace denim {

namespace {
constexpr const char* kCopyPrefix = "Denim Atelier ";
constexpr int kMaxCopies = 9999;

// Without an installed sheet there is nowhere to share to.
class NoShareSheet final : public ShareSheet {
 public:
  void Share(const ShareContent& content, ShareHandler) override {
    Log::Error("share: there is no share sheet in this run");
    TraceShare(content, ShareResult::Failed, "");
  }
};

ShareSheet*& Installed() {
  static ShareSheet* sheet = nullptr;
  return sheet;
}

// lstat does not follow links, so a symlink to a folder is refused as well.
bool IsOurFolder(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Errors other than ENOENT count as taken, so a name that cannot be checked is passed over. A
// dangling symlink counts as taken too, because lstat sees the link itself.
bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 || errno != ENOENT;
}
}  // namespace

const char* ShareResultName(ShareResult result) {
  switch (result) {
    case ShareResult::Shared:
      return "Shared";
    case ShareResult::NotShared:
      return "NotShared";
    case ShareResult::Failed:
      return "Failed";
  }
  return "?";
}

ShareSheet& ShareSheet::Current() {
  static NoShareSheet none;
  return Installed() ? *Installed() : none;
}

void ShareSheet::SetCurrent(ShareSheet* sheet) {
  Installed() = sheet;
}

void ShareSheet::TraceShare(const ShareContent& content, ShareResult result,
                            const std::string& target, const std::string& copy) {
  Json f = {{"file", Files::TraceLabel(content.file)},
            {"subject", content.subject},
            {"text", content.text},
            {"url", content.url},
            {"result", ShareResultName(result)},
            {"target", target}};
  if (!copy.empty()) f["copy"] = Files::TraceLabel(copy);
  Trace::Emit("share", f);
}

// ---------------------------------------------------------------- desktop

std::string DesktopShareSheet::FreeStem() const {
  for (int n = 1; n <= kMaxCopies; ++n) {
    char number[16];
    std::snprintf(number, sizeof number, "%03d", n);
    const std::string stem = folder_ + "/" + kCopyPrefix + number;
    // Both names must be free, as the pair shares one number: if only "Denim Atelier 001.json"
    // exists, the stem ends in 002. Numbers above 999 simply get a fourth digit.
    if (!Exists(stem + ".png") && !Exists(stem + ".json")) return stem;
  }
  return "";
}

std::string DesktopShareSheet::CopyInto(const ShareContent& content) {
  if (!IsOurFolder(folder_)) {
    Log::Error("share: the pictures folder " + folder_ + " is missing or not a folder");
    return "";
  }
  std::string bytes;
  if (!Files::ReadAll(content.file, bytes)) {
    Log::Error("share: cannot read " + Files::TraceLabel(content.file) + " (" +
               std::strerror(errno) + ")");
    return "";
  }
  const std::string stem = FreeStem();
  if (stem.empty()) {
    Log::Error("share: the pictures folder " + folder_ + " has no free name left");
    return "";
  }
  // WriteAtomic logs its own line on failure.
  if (!Files::WriteAtomic(stem + ".png", bytes)) return "";
  // The sidecar names the photo without its folder: substr skips the folder and the slash that
  // FreeStem put after it.
  const Json sidecar = {{"subject", content.subject},
                        {"text", content.text},
                        {"url", content.url},
                        {"photo", stem.substr(folder_.size() + 1) + ".png"}};
  if (!Files::WriteAtomic(stem + ".json", sidecar.dump(2) + "\n")) return "";
  return stem;
}

void DesktopShareSheet::Share(const ShareContent& content, ShareHandler handler) {
  const std::string stem = CopyInto(content);
  const ShareResult result = stem.empty() ? ShareResult::Failed : ShareResult::Shared;
  const std::string target = stem.empty() ? "" : kTarget;
  const std::string copy = stem.empty() ? "" : stem + ".png";
  if (!stem.empty()) OfferFile(copy, content.subject, content.text, content.url);
  // Captured by value, since the lambda runs after Share has returned and the caller's content may
  // be gone.
  queue_.Post([content, handler, result, target, copy] {
    TraceShare(content, result, target, copy);
    if (handler) handler(result, target);
  });
}

// ---------------------------------------------------------------- recording

void RecordingShareSheet::Share(const ShareContent& content, ShareHandler handler) {
  requests.push_back(content);
  // Copied now, so a test that changes `result` or `target` afterwards does not alter a request
  // already posted.
  const ShareResult r = result;
  const std::string t = target;
  queue_.Post([content, handler, r, t] {
    TraceShare(content, r, t);
    if (handler) handler(r, t);
  });
}

}  // namespace denim
