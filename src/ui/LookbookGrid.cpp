/*
 * Pages through the stored lookbook photos. OnEnable reads the list into entries_ and shows page
 * 0; the page buttons move page_ and call ShowPage, which fills each cell from index page_ *
 * photos.size() + slot. Cells hold shrunken copies, so a tap loads its photo again at full size.
 * LetGo drops the sprites before a page is filled and when the grid is disabled.
 */
#include "ui/LookbookGrid.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "platform/SceneObject.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace denim {

namespace {
void Show(const Ref<SceneObject>& o, bool on) {
  if (SceneObject* live = o.Live()) live->SetActive(on);
}

SpritePtr SpriteOf(TexturePtr texture) {
  if (!texture) return nullptr;
  auto sprite = std::make_shared<Sprite>();
  sprite->name = "lookbook";
  sprite->rect =
      Vec4(0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height()));
  sprite->texture = std::move(texture);
  return sprite;
}

// A small copy for a cell: a whole photo in every cell would hold megabytes for each.
TexturePtr Thumbnail(TexturePtr photo) {
  // The second test stops the halving once a side is down to 1 pixel. A 1600 x 1200 photo goes to
  // 800 x 600, 400 x 300, then 200 x 150, where the longer side fits in 320.
  while (photo && std::max(photo->width(), photo->height()) > LookbookGrid::kThumbnailPixels &&
         std::min(photo->width(), photo->height()) > 1) {
    photo = photo->HalfSize();
  }
  return photo;
}
}  // namespace

int LookbookGrid::PageCount() const {
  if (photos.empty()) return 0;
  // Rounds up, so a part-filled last page counts: 13 entries in 6 cells give (13 + 5) / 6 = 3.
  return static_cast<int>((entries_.size() + photos.size() - 1) / photos.size());
}

void LookbookGrid::OnEnable() {
  entries_ = Lookbook::List();
  page_ = 0;
  Show(largeHolder, false);
  if (Text* empty = emptyText.Live()) empty->gameObject()->SetActive(entries_.empty());
  ShowPage();
}

void LookbookGrid::OnDisable() {
  LetGo();
}

void LookbookGrid::LetGo() {
  for (const Ref<Image>& photo : photos) {
    if (Image* live = photo.Live()) live->sprite = nullptr;
  }
  if (Image* large = largeImage.Live()) large->sprite = nullptr;
}

void LookbookGrid::ShowPage() {
  // Drops the grid's hold on the old page before the new photos load.
  LetGo();
  const size_t first = static_cast<size_t>(page_) * photos.size();
  for (size_t slot = 0; slot < photos.size(); ++slot) ShowSlot(slot, first + slot);
  const int pages = PageCount();
  Show(previousButton, page_ > 0);
  Show(nextButton, page_ + 1 < pages);
  if (Text* label = pageText.Live()) {
    label->SetText(pages > 1 ? std::to_string(page_ + 1) + " / " + std::to_string(pages) : "");
  }
}

void LookbookGrid::ShowSlot(size_t slot, size_t index) {
  Image* photo = photos[slot].Live();
  Text* caption = slot < captions.size() ? captions[slot].Live() : nullptr;
  if (!photo) return;
  // A photo that went bad since the list was read keeps its cell empty (Load said why).
  SpritePtr sprite =
      index < entries_.size() ? SpriteOf(Thumbnail(Lookbook::Load(entries_[index]))) : nullptr;
  photo->sprite = sprite;
  photo->gameObject()->SetActive(sprite != nullptr);
  if (!caption) return;
  if (sprite) caption->SetText(Caption(entries_[index].customer));
  caption->gameObject()->SetActive(sprite != nullptr);
}

void LookbookGrid::OnPhotoPressed(int slot) {
  const size_t index = static_cast<size_t>(page_) * photos.size() + static_cast<size_t>(slot);
  // A negative slot needs its own test: with 6 cells, slot -1 on page 1 would give index 5, a real
  // entry of the page before. Empty cells of the last page fall to the second test.
  if (slot < 0 || index >= entries_.size()) return;
  SpritePtr sprite = SpriteOf(Lookbook::Load(entries_[index]));
  Image* large = largeImage.Live();
  if (!sprite || !large) return;
  large->sprite = std::move(sprite);
  if (Text* caption = largeCaption.Live()) caption->SetText(Caption(entries_[index].customer));
  Show(largeHolder, true);
}

void LookbookGrid::OnLargePressed() {
  Show(largeHolder, false);
  if (Image* large = largeImage.Live()) large->sprite = nullptr;
}

void LookbookGrid::OnNextPagePressed() {
  if (page_ + 1 >= PageCount()) return;
  ++page_;
  ShowPage();
}

void LookbookGrid::OnPreviousPagePressed() {
  if (page_ == 0) return;
  --page_;
  ShowPage();
}

}  // namespace denim
