/*
 * Builds the lookbook's widgets under a holder and wires them to one LookbookGrid component.
 * BuildLookbook adds the grid first, because the helpers store their widgets in its fields and
 * their button handlers call back into it. At the end only the empty note has not been switched
 * off; cells, page buttons and large view start inactive.
 */
#include "content/LookbookHud.h"

#include <string>

#include "content/UiBuild.h"
#include "platform/RectTransform.h"
#include "platform/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "ui/LookbookGrid.h"

namespace denim {

namespace {
using ui::Place;

constexpr int kColumns = 3;
constexpr int kRows = 4;
constexpr float kColumnPitch = 300;
constexpr float kRowPitch = 270;
constexpr float kTopRowY = 410;
constexpr Vec2 kPhotoBox{260, 200};

void Cell(Transform* holder, LookbookGrid* grid, int slot) {
  // Slot 5 is column 2, row 1: x = (2 - 1) * 300 = 300, y = 410 - 270 = 140. The "- 1" centres
  // exactly three columns, so it has to change along with kColumns.
  const Vec2 at{(static_cast<float>(slot % kColumns) - 1) * kColumnPitch,
                kTopRowY - static_cast<float>(slot / kColumns) * kRowPitch};
  Image* photo = ui::MakeImage("LookbookPhoto" + std::to_string(slot), holder,
                               Place{{0.5f, 0.5f}, at, kPhotoBox}, nullptr, Color::White());
  photo->preserveAspect = true;
  Ref<LookbookGrid> ref(grid);
  // Captures by value because the handler runs after Cell has returned. It passes the cell's fixed
  // place on the page, 0 to 11, whichever photo the cell holds.
  photo->gameObject()->AddComponent<Button>()->onClick.AddListener(
      [ref, slot] { ref->OnPhotoPressed(slot); });
  Text* caption = ui::MakeText("LookbookCaption" + std::to_string(slot), holder,
                               Place{{0.5f, 0.5f}, {at.x, at.y - 128}, {280, 50}}, "", 36);
  // The caption is the photo's sibling, not its child, so each needs its own switch.
  photo->gameObject()->SetActive(false);
  caption->gameObject()->SetActive(false);
  grid->photos.emplace_back(photo);
  grid->captions.emplace_back(caption);
}

void PageButtons(Transform* holder, LookbookGrid* grid) {
  Ref<LookbookGrid> ref(grid);
  Button* back =
      ui::MakeButton("LookbookPreviousButton", holder, Place{{0.5f, 0}, {-250, 80}, {160, 100}},
                     "<", ui::kLavender, [ref] { ref->OnPreviousPagePressed(); });
  Button* more =
      ui::MakeButton("LookbookNextButton", holder, Place{{0.5f, 0}, {250, 80}, {160, 100}}, ">",
                     ui::kLavender, [ref] { ref->OnNextPagePressed(); });
  Text* page =
      ui::MakeText("LookbookPageText", holder, Place{{0.5f, 0}, {0, 80}, {260, 80}}, "", 44);
  grid->previousButton = back->gameObject();
  grid->nextButton = more->gameObject();
  grid->pageText = page;
  back->gameObject()->SetActive(false);
  more->gameObject()->SetActive(false);
}

// One photo over the whole card; a tap anywhere on it puts it away.
void LargeView(Transform* holder, LookbookGrid* grid) {
  // The holder needs a RectTransform with its final size by now; the size is read once, and later
  // changes do not reach the card.
  const Vec2 size = holder->gameObject()->GetComponent<RectTransform>()->sizeDelta;
  Image* back =
      ui::MakeCard("LookbookLarge", holder, Place{{0.5f, 0.5f}, {0, 0}, size}, ui::kBlush);
  RectTransform* area = back->rectTransform();
  Ref<LookbookGrid> ref(grid);
  area->gameObject()->AddComponent<Button>()->onClick.AddListener([ref] { ref->OnLargePressed(); });
  Image* photo = ui::MakeImage("LookbookLargePhoto", area->transform(),
                               Place{{0.5f, 0.5f}, {0, 10}, {860, 1080}}, nullptr, Color::White());
  photo->preserveAspect = true;
  // Lets taps on the photo reach the card's button behind it; the caption does the same.
  photo->raycastTarget = false;
  Text* caption = ui::MakeText("LookbookLargeCaption", area->transform(),
                               Place{{0.5f, 0}, {0, 70}, {700, 70}}, "", 52);
  caption->raycastTarget = false;
  grid->largeHolder = area->gameObject();
  grid->largeImage = photo;
  grid->largeCaption = caption;
  // Photo and caption are children of the card, so this hides them too.
  area->gameObject()->SetActive(false);
}
}  // namespace

LookbookGrid* BuildLookbook(SceneObject* holder) {
  Transform* h = holder->transform();
  auto* grid = holder->AddComponent<LookbookGrid>();
  Text* note = ui::MakeText("LevelSelectionNote", h, Place{{0.5f, 0.5f}, {0, 40}, {760, 300}},
                            LookbookGrid::kEmptyText, 56);
  grid->emptyText = note;
  // Ascending order matters: Cell appends, so a photo's index in the grid matches the slot its
  // handler sends.
  for (int slot = 0; slot < kColumns * kRows; ++slot) Cell(h, grid, slot);
  PageButtons(h, grid);
  LargeView(h, grid);
  return grid;
}

}  // namespace denim
