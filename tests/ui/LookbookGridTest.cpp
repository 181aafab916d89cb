// The lookbook in the level-selection holder, opened from the settings row as a player does:
// the note while it is empty, a page of photos newest first with their customer numbers, the
// pages, one photo large, and nothing held once it closes.
#include "ui/LookbookGrid.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/render/Png.h"
#include "platform/render/Texture.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "services/Lookbook.h"
#include "support/GameUiFixture.h"
#include "ui/UIManager.h"

namespace denim {
namespace {

// Photo paints with this colour and GreenPixels counts it, so a change here must still leave a
// colour the HUD doesn't use.
constexpr uint8_t kGreen[3] = {20, 230, 40};

// A photo of one colour (a green no part of the HUD has), `width` x `height`.
std::string Photo(int width, int height) {
  std::vector<uint8_t> px;
  // Appends one R, G, B triple per pixel, so a 40 x 30 photo is 3600 bytes.
  for (int i = 0; i < width * height; ++i) px.insert(px.end(), kGreen, kGreen + 3);
  std::string png;
  // EXPECT rather than ASSERT, because a fatal assertion needs a function that returns void.
  EXPECT_TRUE(EncodePng(px.data(), width, height, 3, true, png));
  return png;
}

class Lookbook_ : public test::GameUiFixture {
 protected:
  // Loads the game as well, so a test calls it once and reopens the holder with the two presses
  // alone. A failed ASSERT leaves only this helper, not the test that called it.
  void OpenLookbook() {
    LoadGame();
    Press("SettingsButton");
    Press("LevelSelectionButton");
    ASSERT_TRUE(UIManager::instance->levelSelectionHolder->activeInHierarchy());
  }
  LookbookGrid& Grid() { return *world.FindComponent<LookbookGrid>(true); }
  // False for a missing object as well as an inactive one, so a misspelt name would slip through
  // EXPECT_FALSE.
  bool Shown(const std::string& name) {
    SceneObject* o = Find(name);
    return o && o->activeInHierarchy();
  }
  std::vector<std::string> ShownCaptions() {
    std::vector<std::string> out;
    for (const Ref<Text>& t : Grid().captions) {
      if (t->gameObject()->activeInHierarchy()) out.push_back(t->text);
    }
    return out;
  }
  // Both ends are included, and photos go in ascending order, which makes `last` the newest.
  void AddPhotos(int first, int last) {
    for (int customer = first; customer <= last; ++customer) {
      ASSERT_TRUE(Lookbook::Add(Photo(40, 30), 40, 30, customer));
    }
  }
};

TEST_F(Lookbook_, WithNoPhotoTheLevelsButtonOpensOnTheNote) {
  OpenLookbook();
  ASSERT_TRUE(Shown("LevelSelectionNote"));
  EXPECT_EQ(Find("LevelSelectionNote")->GetComponent<Text>()->text,
            "Finish a level to start your lookbook");
  EXPECT_TRUE(ShownCaptions().empty());
  for (int slot = 0; slot < 12; ++slot) EXPECT_FALSE(Shown("LookbookPhoto" + std::to_string(slot)));
  EXPECT_FALSE(Shown("LookbookNextButton"));
  EXPECT_FALSE(Shown("LookbookPreviousButton"));
}

TEST_F(Lookbook_, TheLevelsButtonShowsThePhotosNewestFirstAPageAtATime) {
  AddPhotos(1, 14);
  OpenLookbook();
  EXPECT_FALSE(Shown("LevelSelectionNote"));
  std::vector<std::string> want;
  // Fourteen photos over twelve cells: 14 down to 3 fill the first page, leaving 2 and 1 for the
  // second.
  for (int customer = 14; customer >= 3; --customer)
    want.push_back("Customer " + std::to_string(customer));
  EXPECT_EQ(ShownCaptions(), want);
  for (const Ref<Image>& photo : Grid().photos) {
    ASSERT_TRUE(photo->sprite);
    EXPECT_EQ(photo->sprite->texture->width(), 40);
  }
  EXPECT_FALSE(Shown("LookbookPreviousButton"));
  EXPECT_EQ(Find("LookbookPageText")->GetComponent<Text>()->text, "1 / 2");
  Press("LookbookNextButton");
  EXPECT_EQ(ShownCaptions(), (std::vector<std::string>{"Customer 2", "Customer 1"}));
  // Two photos take slots 0 and 1, so slot 2 is the first that must be hidden.
  EXPECT_FALSE(Shown("LookbookPhoto2"));
  EXPECT_FALSE(Shown("LookbookNextButton"));
  Press("LookbookPreviousButton");
  EXPECT_EQ(ShownCaptions().front(), "Customer 14");
  // Closed, it holds no photo; opened again, it reads the folder again.
  Press("LevelSelectionCloseButton");
  for (const Ref<Image>& photo : Grid().photos) EXPECT_FALSE(photo->sprite);
  // Added while the holder is closed, so it can only lead the captions if reopening reads the
  // photos afresh.
  AddPhotos(15, 15);
  Press("SettingsButton");
  Press("LevelSelectionButton");
  EXPECT_EQ(ShownCaptions().front(), "Customer 15");
}

TEST_F(Lookbook_, ABigPhotoIsShrunkForItsCell) {
  ASSERT_TRUE(Lookbook::Add(Photo(1080, 1220), 1080, 1220, 1));
  OpenLookbook();
  const TexturePtr& cell = Grid().photos[0]->sprite->texture;
  EXPECT_LE(std::max(cell->width(), cell->height()), LookbookGrid::kThumbnailPixels);
  // A quarter of each side: 1080 x 1220 becomes 270 wide, and 305 high if the proportions are
  // kept.
  EXPECT_EQ(cell->width(), 1080 / 4);
}

class LookbookDrawn : public Lookbook_ {
 protected:
  void SetUp() override { Open(true); }
  int GreenPixels() {
    const std::vector<uint8_t> rgb = Screen();
    int n = 0;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
      // Each channel may be off by at most 11: red 31 still counts, red 32 doesn't.
      n += std::abs(rgb[i] - kGreen[0]) < 12 && std::abs(rgb[i + 1] - kGreen[1]) < 12 &&
           std::abs(rgb[i + 2] - kGreen[2]) < 12;
    }
    return n;
  }
};

TEST_F(LookbookDrawn, ATapShowsThePhotoLargeAndAnotherPutsItAway) {
  AddPhotos(1, 3);
  OpenLookbook();
  Frames(30);  // the holder's fade in
  const int inGrid = GreenPixels();
  EXPECT_GT(inGrid, 100) << "the cells show the photos";
  // Slots count from the newest, so with three photos slot 0 is customer 3 and slot 1 is customer
  // 2.
  Press("LookbookPhoto1");
  ASSERT_TRUE(Shown("LookbookLarge"));
  EXPECT_EQ(Find("LookbookLargeCaption")->GetComponent<Text>()->text, "Customer 2");
  Frames(2);
  // The baseline already sums three cells, so the large photo must cover more than nine cells'
  // worth of green.
  EXPECT_GT(GreenPixels(), 3 * inGrid) << "one photo over the card, far larger than a cell";
  Press("LookbookLarge");
  EXPECT_FALSE(Shown("LookbookLarge"));
  Frames(2);
  EXPECT_NEAR(GreenPixels(), inGrid, inGrid / 10);
}

}  // namespace
}  // namespace denim
