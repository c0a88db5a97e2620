/*
 * Builds object trees from JSON text and template files, then checks the live objects, the error
 * texts and the JSON dumped back from them. Probe serves as the component throughout: its fields
 * take plain values, enums, references and event bindings, and its operations show which bindings
 * ran. A load that fails returns null and puts the reason in err, while instantiating a template
 * from code reports to the log. Destroying an object takes effect only when the harness steps a
 * frame.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "tests/engine/runtime/probe.h"
#include "tests/support/harness.h"

namespace kivo::test {

// References may point at objects anywhere in the same tree, by a path from the root or by "@."
// for the object that holds the component. The part after "#" picks a component on that object;
// without it the reference is to the object itself.
TEST(Layout, BuildsTreeBindsFieldsReferencesAndEvents) {
  Harness h;
  std::string err;
  Object* root = h.LoadLayout(R"({"roots": [
    {"name": "Canvas", "children": [
      {"name": "Header", "tag": "Head", "layer": 5, "position": [3, 4], "children": [
        {"name": "CoinsText", "components": [{"type": "Probe", "label": "coins", "count": 7}]}
      ]},
      {"name": "Shop", "active": false, "components": [
        {"type": "Probe", "label": "shop", "other": "@Canvas/Header", "peer": "@Canvas/Header/CoinsText#Probe",
         "onPoke": [{"target": "@Canvas/Header/CoinsText#Probe", "op": "Add", "arg": 5},
                    {"target": "@./#Probe", "op": "Bump"}],
         "onText": [{"target": "@.#Probe", "op": "SetText"}]}
      ]}
    ]}]})",
                              &err);
  ASSERT_NE(root, nullptr) << err;
  auto* coins = h.Find("Canvas/Header/CoinsText")->GetComponent<Probe>();
  auto* shop = h.Find("Canvas/Shop")->GetComponent<Probe>();
  EXPECT_EQ(coins->count, 7);
  EXPECT_EQ(h.Find("Canvas/Header")->tag(), "Head");
  EXPECT_EQ(h.Find("Canvas/Header")->layer(), 5);
  EXPECT_EQ(h.Find("Canvas/Header")->localPosition(), (Vec2{3, 4}));
  EXPECT_FALSE(h.Find("Canvas/Shop")->activeSelf());
  EXPECT_EQ(shop->other.Get(), h.Find("Canvas/Header"));
  EXPECT_EQ(shop->peer.Get(), coins);
  // Both bindings run: Add takes coins from 7 to 7 + 5 = 12, and Bump takes the shop's own count
  // from 0 to 1. Shop being inactive does not stop its events.
  shop->onPoke.Invoke();
  EXPECT_EQ(coins->count, 12);
  EXPECT_EQ(shop->count, 1);
  shop->onText.Invoke("typed");  // no constant: the event passes its value
  EXPECT_EQ(shop->lastText, "typed");
  // A destroyed target is skipped, not called.
  h.world().Destroy(&coins->object());
  // Destroy is carried out at the end of the frame, so the step is what removes the target. From
  // here on coins points to a deleted component and must not be used.
  h.Step();
  // Only the Bump binding still has a target, so the shop's count goes from 1 to 2.
  shop->onPoke.Invoke();
  EXPECT_EQ(shop->count, 2);
}

// Each case holds a faulty layout and a piece of the message it must give. The piece is searched
// for inside err, so the text around it may change, but the object path, the field name and the
// listed choices are fixed here.
TEST(Layout, BadInputIsRefusedWithFileObjectAndField) {
  struct Case {
    const char* layout;
    const char* message;
  } cases[] = {
      {R"({"name": "A", "components": [{"type": "Nope"}]})",
       "object \"A\": field \"type\": unknown component type \"Nope\""},
      {R"({"name": "A", "children": [{"name": "B", "components": [{"type": "Probe", "colour": 1}]}]})",
       "object \"A/B\": field \"colour\": no such field"},
      {R"({"name": "A", "components": [{"type": "Probe", "count": "seven"}]})",
       "field \"count\": expected an integer, found a text"},
      {R"({"name": "A", "components": [{"type": "Probe", "other": "@Missing/Path"}]})",
       "field \"other\": no object at \"@Missing/Path\""},
      {R"({"name": "A", "components": [{"type": "Probe", "onPoke": [{"target": "@A#Probe", "op": "Fly"}]}]})",
       "\"Probe\" has no operation \"Fly\""},
      {R"({"name": "A", "components": [{"type": "Probe", "onPoke": [{"target": "@A#Probe", "op": "Add"}]}]})",
       "operation \"Add\" needs an argument"},
      {R"({"name": "A", "prefab": "DoesNotExist"})", "prefabs/DoesNotExist.json: file not found"},
      {R"({"name": "A", "activ": true})", "field \"activ\": no such object setting"},
      {R"({"name": "A",)", "not valid JSON"},
      // Enums are written by name; a number or an unknown name is refused with the choices.
      {R"({"name": "A", "components": [{"type": "Probe", "mood": 1}]})",
       "field \"mood\": expected one of Calm, Busy, found an integer"},
      {R"({"name": "A", "components": [{"type": "Probe", "mood": "Angry"}]})",
       "field \"mood\": expected one of Calm, Busy, found \"Angry\""},
      {R"({"name": "A", "set": {"B": {"active": false}}})",
       "object \"A\": field \"set\": only a template instance sets nested children"},
  };
  for (const auto& c : cases) {
    // A new world for each case, so the check that "A" is absent cannot be upset by an earlier
    // layout.
    Harness h;
    std::string err;
    EXPECT_EQ(h.LoadLayout(c.layout, &err), nullptr) << c.layout;
    EXPECT_NE(err.find(c.message), std::string::npos) << "got: " << err;
    EXPECT_EQ(err.rfind("layout", 0), 0u) << err;  // the file's name leads
    EXPECT_EQ(h.Find("A"), nullptr);               // nothing of a refused tree stays
  }
}

// Covers the three ways a template is used: instantiated from code, named by a layout entry with
// its own settings, and named by an entry that also reaches into nested children through "set".
TEST(Layout, InstantiatesTemplatesWithOverrides) {
  auto dir = std::filesystem::temp_directory_path() / "kivo-layout-test";
  std::filesystem::create_directories(dir / "prefabs");
  {
    // The peer path is relative to the card, so it can be resolved anew for every instance. A path
    // from the root would depend on where the card is placed and what it is called.
    std::ofstream(dir / "prefabs/Card.json") << R"({"name": "Card", "children": [
      {"name": "Title", "components": [{"type": "Probe", "label": "title", "count": 1}],
       "children": [{"name": "Note"}]}],
      "components": [{"type": "Probe", "label": "card", "peer": "@./Title#Probe"}]})";
  }
  Harness h(dir.string());
  // The call list is shared by all tests in the process, so it is emptied to make front() the
  // first callback of these cards.
  Calls().clear();
  auto* list = h.world().CreateObject("List");
  Object* a = h.world().layouts().Instantiate("Card", list);
  Object* b = h.world().layouts().Instantiate("Card", list);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(list->childCount(), 2u);
  // Each card must point to its own Title. Comparing both instances catches a reference that was
  // resolved once and then shared.
  EXPECT_EQ(a->GetComponent<Probe>()->peer.Get(), a->Find("Title")->GetComponent<Probe>());
  EXPECT_EQ(b->GetComponent<Probe>()->peer.Get(), b->Find("Title")->GetComponent<Probe>());
  EXPECT_EQ(Calls().front(), "card.Awake");
  // An instance entry inside a layout overrides the template's settings.
  std::string err;
  Object* s = h.LoadLayout(R"({"name": "Big", "prefab": "Card", "position": [1, 2],
      "components": [{"type": "Probe", "count": 9}]})",
                           &err);
  ASSERT_NE(s, nullptr) << err;
  EXPECT_EQ(s->name(), "Big");
  // A component entry of a type the template already has changes that component field by field:
  // count becomes 9, while label keeps the template's "card".
  EXPECT_EQ(s->GetComponent<Probe>()->count, 9);
  // In "set", a list holds component entries and an object holds settings of the child itself,
  // such as active. Paths start below the instance's root, so "Title/Note" does not name the card.
  EXPECT_EQ(s->GetComponent<Probe>()->label, "card");
  // Nested children of the template are set by path; a path it lacks refuses the file.
  Object* n = h.LoadLayout(R"({"name": "Quiet", "prefab": "Card", "set": {
      "Title": [{"type": "Probe", "count": 4, "mood": "Busy"}],
      "Title/Note": {"active": false}}})",
                           &err);
  ASSERT_NE(n, nullptr) << err;
  EXPECT_EQ(n->Find("Title")->GetComponent<Probe>()->count, 4);
  EXPECT_EQ(n->Find("Title")->GetComponent<Probe>()->mood, Probe::Mood::Busy);
  EXPECT_EQ(n->Find("Title")->GetComponent<Probe>()->label, "title");
  EXPECT_FALSE(n->Find("Title/Note")->activeSelf());
  EXPECT_EQ(
      h.LoadLayout(R"({"name": "Odd", "prefab": "Card", "set": {"Title/Nope": {"active": false}}})",
                   &err),
      nullptr);
  EXPECT_NE(
      err.find("object \"Odd\": field \"set\": the template \"Card\" has no child \"Title/Nope\""),
      std::string::npos)
      << err;
  // There is no err argument on this call, so the caller learns of the failure from the null
  // result and the log.
  EXPECT_EQ(h.world().layouts().Instantiate("Nope", list), nullptr);
  EXPECT_TRUE(h.log().Contains(LogLevel::Error, "Template \"Nope\" did not load"));
  std::filesystem::remove_all(dir);
}

TEST(Layout, DumpShowsFieldsAndReferencePaths) {
  Harness h;
  std::string err;
  Object* root = h.LoadLayout(R"({"name": "A", "children": [{"name": "B"}],
      "components": [{"type": "Probe", "count": 3, "other": "@A/B"}]})",
                              &err);
  ASSERT_NE(root, nullptr) << err;
  auto dump = DumpObject(*root);
  EXPECT_EQ(dump["components"][0]["count"], 3);
  // The dump turns the live pointer back into a path from the root, in the same form that a layout
  // accepts.
  EXPECT_EQ(dump["components"][0]["other"], "@A/B");
  EXPECT_EQ(dump["children"][0]["name"], "B");
}

TEST(Layout, DumpWritesEnumNamesAndBindings) {
  Harness h;
  std::string err;
  Object* root = h.LoadLayout(R"({"name": "A", "components": [{"type": "Probe", "mood": "Busy",
      "onPoke": [{"target": "@./#Probe", "op": "Add", "arg": 2}], "onText": [{"target": "@A#Probe", "op": "SetText"}]}]})",
                              &err);
  ASSERT_NE(root, nullptr) << err;
  auto probe = DumpObject(*root)["components"][0];
  EXPECT_EQ(probe["mood"], "Busy");
  // The binding was written as "@./#Probe" but comes back with the full path "@A#Probe". The JSON
  // library compares numbers by value, so 2.0 here matches an argument of 2. The onText binding
  // had no constant, and its dump has no "arg" key either.
  EXPECT_EQ(probe["onPoke"],
            nlohmann::json::parse(R"([{"target": "@A#Probe", "op": "Add", "arg": 2.0}])"));
  EXPECT_EQ(probe["onText"], nlohmann::json::parse(R"([{"target": "@A#Probe", "op": "SetText"}])"));
}

// Probe's defaults are its member initialisers: label "p", count 0 and mood Calm. B repeats all
// three and is reported for each, but not for "other", which it sets to a real object. Every
// setting of C differs from its default, so C gives no line. The vectors are compared in order, so
// the order of the report is checked too.
TEST(Layout, FindsSettingsThatRepeatTheirDefault) {
  Harness h;
  auto doc =
      nlohmann::json::parse(R"({"name": "A", "active": true, "position": [0, 0], "children": [
      {"name": "B", "components": [{"type": "Probe", "count": 0, "label": "p", "mood": "Calm", "other": "@A"}]},
      {"name": "C", "active": false, "position": [1, 0], "components": [{"type": "Probe", "count": 3, "mood": "Busy"}]}]})");
  auto found = h.world().layouts().SettingsAtDefault(doc, "x.json");
  std::vector<std::string> expected = {"x.json: object \"A\": active is the default",
                                       "x.json: object \"A\": position is the default",
                                       "x.json: object \"A/B\": Probe.count is the default",
                                       "x.json: object \"A/B\": Probe.label is the default",
                                       "x.json: object \"A/B\": Probe.mood is the default"};
  EXPECT_EQ(found, expected);
}

}  // namespace kivo::test
