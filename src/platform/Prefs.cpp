// PLACEHOLDER: replaced by the real implementation (durable saves, corrupt files kept aside).
#include "platform/Prefs.h"

#include <sstream>

#include "platform/Files.h"
#include "platform/Trace.h"

namespace denim {

namespace {
struct Store {
  std::string path;
  std::map<std::string, int32_t> values;
};
Store& S() {
  static Store s;
  return s;
}
}  // namespace

void Prefs::Open(const std::string& path) {
  S().path = path;
  S().values.clear();
  std::string text;
  if (!Files::ReadAll(path, text)) return;
  std::istringstream in(text);
  std::string k;
  int32_t v;
  while (in >> k >> v) S().values[k] = v;
}
const std::string& Prefs::Path() {
  return S().path;
}
int32_t Prefs::GetInt(const std::string& key, int32_t d) {
  auto it = S().values.find(key);
  return it == S().values.end() ? d : it->second;
}
void Prefs::SetInt(const std::string& key, int32_t value) {
  S().values[key] = value;
  Trace::Emit("store", {{"key", key}, {"value", value}});
}
bool Prefs::HasKey(const std::string& key) {
  return S().values.count(key) > 0;
}
void Prefs::DeleteKey(const std::string& key) {
  S().values.erase(key);
}
void Prefs::DeleteAll() {
  S().values.clear();
}
bool Prefs::Save() {
  std::ostringstream out;
  for (auto& [k, v] : S().values) out << k << " " << v << "\n";
  Trace::Emit("store", {{"save", true}});
  return Files::WriteAtomic(S().path, out.str());
}
const std::map<std::string, int32_t>& Prefs::Values() {
  return S().values;
}

}  // namespace denim
