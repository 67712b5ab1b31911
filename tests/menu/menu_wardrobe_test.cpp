// Page 2, the wardrobe: outfit pages, the slots' prices and states, buying and wearing outfits,
// the colours and the preview hero.

#include "menu/menu_fixture.h"
#include "support/case_names.h"

namespace rf::test {
namespace {

class Wardrobe : public MenuFixture {
 protected:
  Object& slot(int s) { return m->clothBut[static_cast<size_t>(s)]->object(); }
  // On an outfit slot the tag is the first child, whereas on a trick button it is the second. The
  // text is again the tag's first child.
  Object& priceTag(int s) { return slot(s).transform().child(0).object(); }
  std::string price(int s) {
    return priceTag(s).transform().child(0).object().getComponent<Text>()->text;
  }
  Vec2 anchored(Object& o) { return o.getComponent<RectTransform>()->anchoredPosition; }
  // Lays the slots and colour cells out apart, so that the frames' places tell them apart.
  void spreadCells() {
    // Reaches the wardrobe page by its position in the fixture's scene, so a change of order there
    // must be followed here. It edits the scene's description and not live objects, and is
    // therefore called before load.
    Json& page = scene["objects"][4]["children"][3]["children"];
    for (Json& o : page) {
      const std::string n = o["name"];
      for (const char* prefix : {"clothBut", "skinColorCells", "hairColorCells"})
        if (n.rfind(prefix, 0) == 0) {
          // The number at the end of the name gives the column and the kind gives the row:
          // clothBut3 lands at (300, 0), skinColorCells5 at (500, 100) and hairColorCells2 at
          // (200, 200).
          const int i = std::stoi(n.substr(std::string(prefix).size()));
          const int row = prefix[0] == 'c' ? 0 : prefix[0] == 's' ? 1 : 2;
          o["components"][0]["anchoredPosition"] = {100 * i, 100 * row};
        }
    }
  }
};

struct PagingCase {
  int outfits;
  int worn;
  int pages;
  int page;
};

class WardrobePaging : public Wardrobe, public ::testing::WithParamInterface<PagingCase> {};

TEST_P(WardrobePaging, SixOutfitsToAPageOpeningOnTheOneWorn) {
  // Table and worn outfit are set before load, because the number of pages and the opening page
  // are worked out at the start. Page 2 is not opened here.
  skin().clothes.resize(static_cast<size_t>(GetParam().outfits));
  skin().currentCloth = GetParam().worn;
  load();
  EXPECT_EQ(m->clothPageIndexMax, GetParam().pages);
  EXPECT_EQ(m->clothPageIndex, GetParam().page);
}

// The pages are the outfits divided by 6, rounded up, with at least one page even for an empty
// table: 13 give 3, 12 give 2 and 0 give 1. The opening page is worn / 6 + 1, so outfit 7 opens
// page 2 and outfit 12 page 3.
INSTANTIATE_TEST_SUITE_P(Tables, WardrobePaging,
                         ::testing::Values(PagingCase{13, 0, 3, 1}, PagingCase{13, 7, 3, 2},
                                           PagingCase{13, 12, 3, 3}, PagingCase{12, 11, 2, 2},
                                           PagingCase{6, 5, 1, 1}, PagingCase{7, 6, 2, 2},
                                           PagingCase{0, 0, 1, 1}),
                         test::namedBy([](const PagingCase& c) {
                           return std::to_string(c.outfits) + " outfits wearing " +
                                  std::to_string(c.worn);
                         }));

TEST_F(Wardrobe, TheLastPageOfThirteenShowsOutfitTwelveAlone) {
  // 50 coins short of outfit 12's price of 1200, so its slot is shown but inactive.
  stats().coinCount = 1150;
  load();
  m->changePage(2);
  m->clothPageNext();
  m->clothPageNext();
  EXPECT_EQ(m->clothPageIndex, 3);
  EXPECT_EQ(m->clothPageStatusText->text, "3/3");
  EXPECT_TRUE(shown(m->clothPageBackBut));
  EXPECT_FALSE(shown(m->clothPageNextBut));
  EXPECT_TRUE(shown(slot(0).name()));
  EXPECT_EQ(price(0), "1200");
  EXPECT_EQ(slot(0).getComponent<Image>()->sprite, sprite(12 + 12));
  EXPECT_FALSE(m->clothBut[0]->activeState);  // 1200 > 1150
  // Slots 1 to 5 would stand for outfits 13 to 17, which the table does not have, so they are
  // hidden.
  for (int s = 1; s < 6; ++s) EXPECT_FALSE(slot(s).activeSelf()) << s;
  EXPECT_FALSE(shown(m->clothBorder));  // outfit 0 is worn, on page 1

  const uint32_t before = plays();
  m->clothPageNext();  // no page beyond: not even the click
  EXPECT_EQ(plays(), before);
  EXPECT_EQ(m->clothPageIndex, 3);
  m->clothPageBack();
  EXPECT_EQ(plays(), before + 1);
  EXPECT_EQ(m->clothPageStatusText->text, "2/3");
  // The slots hidden on the last page must come back when a full page is shown again.
  for (int s = 0; s < 6; ++s) EXPECT_TRUE(slot(s).activeSelf()) << s;
}

TEST_F(Wardrobe, WearingOutfitSevenOpensOnPageTwoWithTheFrameOnSlotOne) {
  skin().currentCloth = 7;
  skin().clothes[7].purchased = true;
  // Gives each slot a place of its own. Without it the frame's position might match slot 1 while
  // the frame was meant for another.
  spreadCells();
  load();
  m->changePage(2);
  EXPECT_EQ(m->clothPageStatusText->text, "2/3");
  EXPECT_TRUE(shown(m->clothPageBackBut));
  EXPECT_TRUE(shown(m->clothPageNextBut));
  EXPECT_TRUE(shown(m->clothBorder));
  // Outfit 7 sits on page 7 / 6 + 1 = 2 in slot 7 % 6 = 1, at (100, 0).
  EXPECT_EQ(m->clothBorder->anchoredPosition, anchored(slot(1)));
  EXPECT_FALSE(priceTag(1).activeSelf());  // owned: no price
  EXPECT_TRUE(m->clothBut[1]->activeState);
}

TEST_F(Wardrobe, SlotsFollowTheCoinsWhetherThePageIsShownOrNot) {
  stats().coinCount = 300;
  load();
  m->changePage(2);  // refreshed while hidden: the slots take it when they appear
  for (int s = 1; s < 6; ++s) {
    EXPECT_TRUE(priceTag(s).activeSelf());
    EXPECT_EQ(price(s), std::to_string(100 * s));
    // Slot s holds outfit s at 100 * s coins, so 300 coins leave slots 1 to 3 active. After the
    // drop to 100 below, only slot 1 stays active.
    EXPECT_EQ(m->clothBut[static_cast<size_t>(s)]->activeState, 100 * s <= 300) << s;
  }
  EXPECT_FALSE(priceTag(0).activeSelf());
  stats().coinCount = 100;
  m->updatePage(2);  // refreshed on screen: at once
  for (int s = 1; s < 6; ++s)
    EXPECT_EQ(m->clothBut[static_cast<size_t>(s)]->activeState, 100 * s <= 100) << s;
}

struct PressCase {
  const char* name;
  int coins;
  bool owned;
  int clip;  // -1: none
  int coinsLeft;
  // The expected log of writes. It is empty only when the press is refused, and the test uses that
  // to tell whether the outfit ends up worn.
  std::vector<std::string> writes;
};

class OutfitPress : public Wardrobe, public ::testing::WithParamInterface<PressCase> {};

// Outfit 2 costs 200.
TEST_P(OutfitPress, BuysOrWearsAndWritesOnlyWhatChanged) {
  const PressCase& c = GetParam();
  stats().coinCount = c.coins;
  skin().clothes[2].purchased = c.owned;
  skin().currentCloth = 0;
  load();
  m->changePage(2);
  store.writes.clear();
  const uint32_t before = plays();
  m->clothButtonPressed(2);
  EXPECT_EQ(plays() - before, c.clip < 0 ? 0u : 1u);
  if (c.clip >= 0) {
    EXPECT_EQ(lastClip(m->audioSource), c.clip);
  }
  EXPECT_EQ(stats().coinCount, c.coinsLeft);
  const bool worn = !c.writes.empty();
  EXPECT_EQ(skin().currentCloth, worn ? 2 : 0);
  // An outfit owned before stays owned, and one bought by the press becomes so.
  EXPECT_EQ(skin().clothes[2].purchased, c.owned || worn);
  EXPECT_EQ(store.writes, c.writes);
  EXPECT_EQ(m->coinCountText->text, std::to_string(c.coinsLeft));
  EXPECT_EQ(m->clothBorder->anchoredPosition, anchored(slot(worn ? 2 : 0)));
  EXPECT_FALSE(priceTag(2).activeSelf() && worn);
}

// An owned outfit is only put on: the click sounds and currentCloth alone is written. A purchase
// plays the coin sound and puts coins, ownership and worn outfit into one write; 250 coins leave
// 50. With 150 coins the press does nothing and makes no sound.
INSTANTIATE_TEST_SUITE_P(
    Cases, OutfitPress,
    ::testing::Values(
        PressCase{"owned", 0, true, 7, 0, {"currentCloth"}},
        PressCase{"enough", 250, false, 6, 50, {"coinCount + clothPurchased2 + currentCloth"}},
        PressCase{"exact coins", 200, false, 6, 0, {"coinCount + clothPurchased2 + currentCloth"}},
        PressCase{"too few", 150, false, -1, 150, {}}),
    test::namedBy([](const PressCase& c) { return std::string(c.name); }));

TEST_F(Wardrobe, AnOutfitBoughtOnALaterPageIsNumberedByThatPage) {
  stats().coinCount = 1000;
  load();
  m->changePage(2);
  m->clothPageNext();
  // The outfit is counted from the page shown: (2 - 1) * 6 + 3 = 9.
  m->clothButtonPressed(3);  // page 2, slot 3: outfit 9, 900 coins
  EXPECT_TRUE(skin().clothes[9].purchased);
  EXPECT_EQ(skin().currentCloth, 9);
  EXPECT_EQ(stats().coinCount, 100);
  EXPECT_EQ(store.store.getInt("clothPurchased9"), 1);
  EXPECT_EQ(store.store.getInt("currentCloth"), 9);
}

TEST_F(Wardrobe, ASlotWithoutAnOutfitBuysNothing) {
  stats().coinCount = 5000;
  load();
  m->changePage(2);
  m->clothPageNext();
  m->clothPageNext();
  store.writes.clear();
  m->clothButtonPressed(4);  // page 3 holds outfit 12 only
  // Page 3 starts at outfit 12, so -7 would lead to outfit 5, which exists and is affordable. The
  // slot number needs its own range check, as checking the resulting outfit would let this
  // through.
  m->clothButtonPressed(-7);
  m->clothButtonPressed(6);
  EXPECT_EQ(stats().coinCount, 5000);
  EXPECT_EQ(skin().currentCloth, 0);
  EXPECT_TRUE(store.writes.empty());
}

TEST_F(Wardrobe, ColoursCostNothingAndDressThePreviewHero) {
  // With no coins at all, a colour that had a price would be refused.
  stats().coinCount = 0;
  skin().currentCloth = 1;
  skin().clothes[1].purchased = true;
  skin().clothes[1].mat = material(15);
  spreadCells();
  load();
  m->changePage(2);
  store.writes.clear();
  m->changeSkinMaterial(5);
  m->changeHairMaterial(3);
  EXPECT_EQ(lastClip(m->audioSource), 7);
  // Two presses give two separate entries, each with only the key of the colour changed.
  EXPECT_EQ(store.writes, (std::vector<std::string>{"currentSkin", "currentHair"}));
  EXPECT_EQ(store.store.getInt("currentSkin"), 5);
  EXPECT_EQ(store.store.getInt("currentHair"), 3);
  EXPECT_EQ(stats().coinCount, 0);

  SkinnedMeshRenderer& body = *m->shopHeroMeshRenderer;
  // The order is skin, hair, outfit. The hair materials follow the eight skins in the fixture's
  // numbering, so hair 3 is material 11. The mesh checked next also comes from the outfit worn.
  EXPECT_EQ(body.materials,
            (std::vector<const Material*>{material(5), material(8 + 3), skin().clothes[1].mat}));
  EXPECT_EQ(body.sharedMesh, skin().clothes[1].mesh);
  EXPECT_FLOAT_EQ(object("shopHero").getComponent<Animator>()->speed, 0.3f);
  EXPECT_TRUE(shown("shopHero"));
  const Vec2 skinCell = anchored(m->skinColorCells[5]->object());
  // The frame sits 0.4 to the right of its cell: skin cell 5 at (500, 100) puts it at (500.4,
  // 100).
  EXPECT_EQ(m->skinColorBorder->anchoredPosition, Vec2(skinCell.x + 0.4f, skinCell.y));
  const Vec2 hairCell = anchored(m->hairColorCells[3]->object());
  EXPECT_EQ(m->hairColorBorder->anchoredPosition, Vec2(hairCell.x + 0.4f, hairCell.y));
}

TEST_F(Wardrobe, AColourOutsideTheTableIsNotTaken) {
  load();
  store.writes.clear();
  // Skins run from 0 to 7, so 8 is the first number past the table. The hair call tries the other
  // end with -1.
  m->changeSkinMaterial(8);
  m->changeHairMaterial(-1);
  EXPECT_EQ(skin().currentSkin, 0);
  EXPECT_EQ(skin().currentHair, 0);
  EXPECT_TRUE(store.writes.empty());
}

}  // namespace
}  // namespace rf::test
