// The page's side of the game's files (see web/pre.js, which defines Module.denimKeepData and
// Module.denimOffer).
#include <emscripten.h>

#include "platform/Page.h"

namespace denim {

namespace {
// clang-format off: it would split JavaScript's tokens.
EM_JS(void, denim_keep_data, (), {
  if (Module.denimKeepData) Module.denimKeepData();
});

EM_JS(void, denim_offer, (const char* path, const char* subject, const char* text, const char* url),
      {
        if (Module.denimOffer) {
          Module.denimOffer(UTF8ToString(path), UTF8ToString(subject), UTF8ToString(text),
                            UTF8ToString(url));
        }
      });
// clang-format on
}  // namespace

void KeepDataFolder() {
  denim_keep_data();
}

void OfferFile(const std::string& path, const std::string& subject, const std::string& text,
               const std::string& url) {
  denim_offer(path.c_str(), subject.c_str(), text.c_str(), url.c_str());
}

int EndOfMain(int status) {
  // Waiting for frames unwinds main, so its return would end nothing: the runtime is ended
  // here, which runs the exit handlers and tells the page.
  emscripten_force_exit(status);
  return status;
}

}  // namespace denim
