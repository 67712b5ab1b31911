// What writing a component takes: methods registered by their own signature, fields named once,
// the registration that says whose a type is, and the world's per-type walk.

#include <gtest/gtest.h>

#include <limits>

#include "engine/core/json_fields.h"
#include "engine/ui/ui_system.h"
#include "support/engine_fixture.h"

namespace rf {
namespace {

// Drives the component interface through one small component, and reads what each call did from
// its public fields. The constructor registers methods by name and describe() names the fields;
// the tests then reach them through findMethod() and call(), through events and fields in scene
// text, through sendMessage(), and by writing the fields back to JSON. The fixture registers both
// component types before a test body runs, since scene text knows them only by name. The last
// tests ask whose a type is and walk the live components of one type.
class Gadget : public Component {
  RF_COMPONENT(Gadget)
 public:
  Gadget() {
    registerMethod("setSpeed", &Gadget::setSpeed);
    registerMethod("setOn", &Gadget::setOn);
    registerMethod("rename", &Gadget::rename);
    registerMethod("reset", &Gadget::reset);
    // The argument type comes from the lambda's own int parameter, just as it does from a member
    // function's signature. The captured this ties the method to this one object.
    registerMethod("addCoins", [this](int n) { coins += n; });
  }
  // The order here is the order in which the writer puts out the keys. template_ needs its
  // underscore because template is a C++ keyword; its key is plain "template".
  void describe(Fields& f) override { RF_FIELDS(f, speed, on, label, coins, template_, pressed); }

  void setSpeed(float s) { speed = s; }
  void setOn(bool b) { on = b; }
  void rename(const std::string& s) { label = s; }
  void reset() { coins = 0; }

  float speed = 0;
  bool on = false;
  std::string label;
  int coins = 0;
  Ref<Object> template_;
  Event pressed;
};

// Adds no methods or fields, so what it has is Gadget's; the walk over Gadget must count it and
// still report its own type name.
class SpecialGadget : public Gadget {
  RF_COMPONENT(SpecialGadget)
};

class ComponentApiTest : public test::WorldFixture {
 protected:
  ComponentApiTest() {
    registerComponentType<Gadget>();
    registerComponentType<SpecialGadget>();
  }
};

TEST_F(ComponentApiTest, RegisteredMethodsTakeTheirOwnArgumentTypeFromLooseArguments) {
  Gadget& g = *world_.createObject("g")->addComponent<Gadget>();
  struct Call {
    const char* method;
    MethodArg arg;
  } calls[] = {{"setSpeed", 2},   {"setSpeed", 2.5f}, {"setOn", 1},
               {"rename", 42},    {"addCoins", 3},    {"addCoins", std::string("4")},
               {"addCoins", true}};
  // The calls add up on one object: the second setSpeed leaves 2.5, and addCoins with 3, "4" and
  // true makes 3 + 4 + 1 = 8.
  for (const Call& c : calls) {
    const Method* m = g.findMethod(c.method);
    ASSERT_NE(m, nullptr) << c.method;
    m->call(c.arg);
  }
  EXPECT_FLOAT_EQ(g.speed, 2.5f);
  EXPECT_TRUE(g.on);
  EXPECT_EQ(g.label, "42");
  EXPECT_EQ(g.coins, 8);
  g.findMethod("reset")->call({});
  EXPECT_EQ(g.coins, 0);
  EXPECT_EQ(g.findMethod("fly"), nullptr);
}

TEST_F(ComponentApiTest, AnArgumentTheMethodsTypeCannotHoldIsRefused) {
  struct Case {
    MethodArg arg;
    bool taken;
    int coins;  // after the call, from 0
  } cases[] = {
      {3e9f, false, 0},
      {-3e9f, false, 0},
      {2147483648.0f, false, 0},
      {std::numeric_limits<float>::quiet_NaN(), false, 0},
      {std::numeric_limits<float>::infinity(), false, 0},
      {std::string("99999999999"), false, 0},
      {2147483520.0f, true, 2147483520},  // the largest float below 2^31
      {-2147483648.0f, true, -2147483647 - 1},
      {-7.9f, true, -7},
      {std::string("12 coins"), true, 12},
      {std::string("none"), true, 0},
  };
  Gadget& g = *world_.createObject("g")->addComponent<Gadget>();
  for (const Case& c : cases) {
    // Starting from 0, a refused call must leave 0 and a taken one exactly its argument: -7.9 is
    // cut toward zero to -7, and "12 coins" gives its leading 12. 2147483648.0f is 2^31, one more
    // than an int holds.
    g.coins = 0;
    const Method* m = g.findMethod("addCoins");
    if (c.taken)
      EXPECT_NO_THROW(m->call(c.arg)) << g.coins;
    else
      EXPECT_THROW(m->call(c.arg), engine::MethodArgRefused);
    EXPECT_EQ(g.coins, c.coins);
  }
  // 1e99 is a proper number but lies beyond the largest float, about 3.4e38.
  EXPECT_THROW(g.findMethod("setSpeed")->call(MethodArg{std::string("1e99")}),
               engine::MethodArgRefused);
  EXPECT_THROW(g.findMethod("setOn")->call(MethodArg{std::numeric_limits<float>::quiet_NaN()}),
               engine::MethodArgRefused);

  // A scene binding or a host message with such an argument does not make the call; the frame
  // goes on.
  loadSceneText("s", R"({"objects": [{"name": "b", "components": [{"type": "Gadget",
      "pressed": [{"target": "@b", "method": "addCoins", "arg": 3e9},
                  {"target": "@b", "method": "addCoins", "arg": 5}]}]}]})");
  Gadget& b = *world_.find("b")->getComponent<Gadget>();
  b.pressed.invoke();
  EXPECT_EQ(b.coins, 5) << "the refused action is skipped, the next one runs";
  // True does not mean that the method ran: the argument is too large for an int, and the coins
  // stay at 5.
  EXPECT_TRUE(world_.sendMessage("b", "addCoins", "99999999999"));
  EXPECT_EQ(b.coins, 5);
}

TEST_F(ComponentApiTest, FieldsAreNamedByTheirMembersWithoutATrailingUnderscore) {
  loadSceneText("s", R"({"objects": [{"name": "t"}, {"name": "g", "components": [{"type": "Gadget",
      "speed": 1.5, "on": true, "label": "x", "coins": 7, "template": "@t",
      "pressed": [{"target": "@g", "method": "addCoins", "arg": 5}]}]}]})");
  Ref<Gadget> g = world_.find("g")->getComponent<Gadget>();
  ASSERT_TRUE(g);
  EXPECT_EQ(g->template_, world_.find("t"));
  g->pressed.invoke();
  EXPECT_EQ(g->coins, 12);

  engine::PathRefCodec refs;
  engine::JsonFieldsWriter writer(refs);
  const auto json = writer.write(*g);
  std::vector<std::string> keys;
  for (auto it = json.begin(); it != json.end(); ++it) keys.push_back(it.key());
  // Compared as a list, so the order of the keys counts as well as their names.
  EXPECT_EQ(keys,
            (std::vector<std::string>{"speed", "on", "label", "coins", "template", "pressed"}));
}

TEST_F(ComponentApiTest, TheRegistrationSaysWhichTypesAreTheEngines) {
  engine::registerUiComponents();
  Object* o = world_.createObject("o");
  EXPECT_TRUE(o->addComponent<Gadget>()->isGameComponent());
  EXPECT_FALSE(o->addComponent<Text>()->isGameComponent());
  EXPECT_TRUE(isGameComponentType("Gadget"));
  EXPECT_FALSE(isGameComponentType("RectTransform"));
}

TEST_F(ComponentApiTest, ForEachVisitsEveryLiveComponentOfTheTypeInCreationOrder) {
  Object* a = world_.createObject("a");
  Object* b = world_.createObject("b");
  auto names = [&] {
    std::vector<std::string> out;
    world_.forEach<Gadget>([&](Gadget& g) { out.push_back(g.name() + ":" + g.typeName()); });
    return out;
  };
  a->addComponent<Gadget>();
  EXPECT_EQ(names(), (std::vector<std::string>{"a:Gadget"}));
  // Added after the list was first asked for: it joins it; a subclass counts as its base.
  b->addComponent<SpecialGadget>();
  // A second Gadget on a, made after b's: the walk gives a, b, a, so it goes by creation and not
  // object by object.
  Gadget* late = a->addComponent<Gadget>();
  EXPECT_EQ(names(), (std::vector<std::string>{"a:Gadget", "b:SpecialGadget", "a:Gadget"}));
  // The component is gone from the walk at once, before a frame has run.
  world_.destroy(late);
  EXPECT_EQ(names(), (std::vector<std::string>{"a:Gadget", "b:SpecialGadget"}));
  frames(1);
  world_.destroy(b);
  frames(1);
  EXPECT_EQ(names(), (std::vector<std::string>{"a:Gadget"}));
}

}  // namespace
}  // namespace rf
