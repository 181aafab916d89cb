// Appends records to a file, one write per record, so a kill loses at most the record being
// written. Each append opens the file through Files::OpenAppend (its folder checked as the
// store's is; only a regular file of ours with one link, never through a symlink, never a FIFO;
// created 0600) and closes it again, so a file that comes right later is used again. A record
// torn by an earlier kill is closed with a newline before the next one, so the lines after it
// stay whole. Every append is a `file` trace event.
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
