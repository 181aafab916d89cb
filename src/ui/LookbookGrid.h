// The lookbook's grid in the level-selection holder: a page of the kept photos, newest first,
// each with its customer number under it; a tap shows one large, a tap on that puts it away.
// With no photo yet, only the note shows. Everything is read again each time the holder opens
// and let go when it closes.
#pragma once

#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "services/Lookbook.h"

namespace denim {

class Image;
class Text;

class LookbookGrid : public Component {
 public:
  static constexpr const char* kEmptyText = "Finish a level to start your lookbook";
  // Thumbnails are halved until neither side is over this many pixels.
  static constexpr int kThumbnailPixels = 320;

  // One cell a slot of the page, in reading order: the photo and its caption.
  std::vector<Ref<Image>> photos;
  std::vector<Ref<Text>> captions;
  Ref<Text> emptyText;
  Ref<SceneObject> previousButton;
  Ref<SceneObject> nextButton;
  Ref<Text> pageText;
  Ref<SceneObject> largeHolder;
  Ref<Image> largeImage;
  Ref<Text> largeCaption;

  void OnEnable() override;
  void OnDisable() override;

  void OnPhotoPressed(int slot);
  void OnLargePressed();
  void OnNextPagePressed();
  void OnPreviousPagePressed();

  static std::string Caption(int32_t customer) { return "Customer " + std::to_string(customer); }
  const std::vector<LookbookEntry>& Entries() const { return entries_; }
  int Page() const { return page_; }
  int PageCount() const;

 private:
  void ShowPage();
  void ShowSlot(size_t slot, size_t index);
  void LetGo();

  std::vector<LookbookEntry> entries_;
  int page_ = 0;
};

}  // namespace denim
