// The options page's slot 0: the ghosts on and off, its label, its key.
#include "menu/menu_fixture.h"

namespace rf::test {
namespace {

class GhostOption : public MenuFixture {
 protected:
  // The options page (menu page 3) with the ghosts row's value label.
  void addOptionsPage() {
    for (Json& o : scene["objects"])
      if (o["name"] == "mainCanvasScaler")
        o["children"].push_back(inactive(ui("menuPages3", {text("ghostsValue")})));
    bindFields(scene);
  }
  std::string value() { return object("ghostsValue").getComponent<Text>()->text; }
};

TEST_F(GhostOption, SwitchesTheGhostsAndStoresTheChoiceUnderItsKey) {
  addOptionsPage();
  load();
  m->changePage(3);
  EXPECT_TRUE(gameSettings().ghostsOn);
  EXPECT_EQ(value(), "开");
  store.writes.clear();
  std::vector<std::string> labels;
  std::vector<int> stored;
  for (int i = 0; i < 2; ++i) {
    m->changeGhosts();
    EXPECT_EQ(lastClip(m->audioSource), 7);
    labels.push_back(value());
    stored.push_back(store.store.getInt("ghostsOn", -1));
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"关", "开"}));
  EXPECT_EQ(stored, (std::vector<int>{0, 1}));
  EXPECT_EQ(store.writes, (std::vector<std::string>(2, "ghostsOn")));
  EXPECT_TRUE(shown("menuPages3"));
}

}  // namespace
}  // namespace rf::test
