// Appends records to a file, one write per record, so a kill loses at most the record being
// written: opened with O_APPEND|O_NOFOLLOW (never through a symlink; read too, to check the
// last byte), created 0600, through
// Files' FileOps. A record torn by an earlier kill is closed with a newline before the next
// one, so the lines after it stay whole. Every append is a `file` trace event.
#pragma once

#include <string>
#include <string_view>

namespace denim {

class AppendFile {
 public:
  explicit AppendFile(std::string path) : path_(std::move(path)) {}

  // Appends `record` (a whole line, newline included). False on failure, with one error line
  // for the first failure of a run of them.
  bool Append(std::string_view record);
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  bool checkedTail_ = false;
  bool failing_ = false;
};

}  // namespace denim
