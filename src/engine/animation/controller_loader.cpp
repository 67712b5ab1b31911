// Animator controller files, assets/animations/NAME.json:
//
//   {"parameters": [{"name": "jump", "type": "bool", "default": false},
//                   {"name": "flipNumber", "type": "int", "default": 0}],
//    "clips": {"stay": {"length": 1.0,
//                       "keys": [{"time": 0, "pose": {"rightUpperLeg": {"euler": [x, y, z],
//                                                                        "position": [x, y, z]}}},
//                                ...]}},
//    "states": [{"name": "stay", "clip": "stay", "speed": 1, "loop": true}, ...],
//    "defaultState": "stay",
//    "transitions": [{"from": "stay" | "*", "to": "crouch",
//                     "when": [{"param": "sidDown", "is": true},
//                              {"param": "flipNumber", "equals" | "notEquals" | "greater" |
//                                                      "less": 2}],
//                     "exitTime": 0.9, "duration": 0.15}, ...]}
//
// A key pose names parts by object name, each with one or more channels:
//   "euler": [x, y, z]           local rotation, Euler degrees (z, then x, then y)
//   "position": [x, y, z]        local position
//   "scale": [x, y, z]           local scale (an interface element's size factor as well)
//   "anchoredPosition": [x, y]   the part's RectTransform, canvas units
//   "zRotation": degrees         the part's RectTransform, counter-clockwise
//   "color": "#RRGGBB[AA]" | [r, g, b(, a)]   the part's Image, components 0..1
// A part's track is made of the keys that mention it, and every such key gives the same
// channels. "from": "*" is a transition from any state; "exitTime" (optional) is in the source
// state's normalised time.

#include <algorithm>
#include <filesystem>
#include <map>

#include "engine/animation/animation_system.h"
#include "engine/core/assets.h"
#include "engine/core/content_files.h"
#include "engine/core/json_fields.h"
#include "platform/content.h"

namespace rf::engine {

namespace {

using Json = nlohmann::ordered_json;

// Checked access to one document: each reader tests the JSON type before it converts and throws
// through fail(), so the parsing code below needs no error paths. `ptr` is the path of the value
// being read, such as /states/0/clip, and serves only to place the error.
class Reader {
 public:
  explicit Reader(std::string file) : file_(std::move(file)) {}

  // Never returns, which lets callers use a value right after the check without an else branch. An
  // empty path means the document's root and is reported as "/".
  [[noreturn]] void fail(ContentErrorKind kind, const std::string& ptr,
                         const std::string& reason) const {
    throw ContentError(kind, file_, ptr.empty() ? "/" : ptr, reason);
  }

  // Returns its argument, so a check can wrap a lookup in one expression. The reference points
  // into the document and lasts only as long as that does.
  const Json& object(const Json& j, const std::string& ptr) const {
    if (!j.is_object()) fail(ContentErrorKind::WrongType, ptr, "expected an object");
    return j;
  }
  const Json& array(const Json& j, const std::string& ptr) const {
    if (!j.is_array()) fail(ContentErrorKind::WrongType, ptr, "expected an array");
    return j;
  }
  // Expects `j` to have passed object() already, since only object entries have keys. Refusing
  // unknown keys turns a misspelt optional one, say "durration", into an error instead of a
  // silently used default. Keys that isContentNote() accepts are let through.
  void onlyKeys(const Json& j, const std::string& ptr,
                std::initializer_list<const char*> keys) const {
    for (auto it = j.begin(); it != j.end(); ++it) {
      bool ok = isContentNote(it.key());
      for (const char* k : keys) ok = ok || it.key() == k;
      if (!ok)
        fail(ContentErrorKind::UnknownKey, ptr + "/" + it.key(), "unknown key '" + it.key() + "'");
    }
  }
  // Reports the enclosing object's path, as a missing key has none of its own.
  const Json& need(const Json& j, const std::string& ptr, const char* key) const {
    auto it = j.find(key);
    if (it == j.end())
      fail(ContentErrorKind::MissingKey, ptr, std::string("missing \"") + key + "\"");
    return *it;
  }
  std::string text(const Json& j, const std::string& ptr) const {
    if (!j.is_string()) fail(ContentErrorKind::WrongType, ptr, "expected a text");
    return j.get<std::string>();
  }
  // Takes integers as well as fractions, so "length": 1 and "length": 1.0 both work.
  float number(const Json& j, const std::string& ptr) const {
    if (!j.is_number()) fail(ContentErrorKind::WrongType, ptr, "expected a number");
    float f = 0;
    if (readFloatNumber(j, f) != NumberRead::Ok)
      fail(ContentErrorKind::OutOfRange, ptr, "a number beyond what a float holds");
    return f;
  }
  // Stricter than number(): 2.0 is refused, because the JSON library stores it as a floating-point
  // value.
  int integer(const Json& j, const std::string& ptr) const {
    if (!j.is_number_integer()) fail(ContentErrorKind::WrongType, ptr, "expected an integer");
    int i = 0;
    if (readIntNumber(j, i) != NumberRead::Ok)
      fail(ContentErrorKind::OutOfRange, ptr, "integer out of range");
    return i;
  }
  bool boolean(const Json& j, const std::string& ptr) const {
    if (!j.is_boolean()) fail(ContentErrorKind::WrongType, ptr, "expected true or false");
    return j.get<bool>();
  }
  Vec2 vec2(const Json& j, const std::string& ptr) const {
    if (!j.is_array() || j.size() != 2) fail(ContentErrorKind::WrongType, ptr, "expected [x, y]");
    return {number(j[0], ptr + "/0"), number(j[1], ptr + "/1")};
  }
  Color color(const Json& j, const std::string& ptr) const {
    Color c;
    if (j.is_string()) {
      if (!parseHexColor(j.get<std::string>(), c))
        fail(ContentErrorKind::Invalid, ptr, "expected \"#RRGGBB\" or \"#RRGGBBAA\"");
      return c;
    }
    if (!j.is_array() || j.size() < 3 || j.size() > 4)
      fail(ContentErrorKind::WrongType, ptr, "expected [r, g, b] or [r, g, b, a]");
    // Alpha starts at 1, so a colour of three components is opaque.
    float v[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < j.size(); ++i) {
      std::string p = ptr + "/" + std::to_string(i);
      v[i] = number(j[i], p);
      if (!(v[i] >= 0 && v[i] <= 1)) fail(ContentErrorKind::OutOfRange, p, "a colour component lies in 0..1");
    }
    return {v[0], v[1], v[2], v[3]};
  }
  Vec3 vec3(const Json& j, const std::string& ptr) const {
    if (!j.is_array() || j.size() != 3)
      fail(ContentErrorKind::WrongType, ptr, "expected [x, y, z]");
    Vec3 v;
    for (size_t i = 0; i < 3; ++i)
      v[static_cast<int>(i)] = number(j[i], ptr + "/" + std::to_string(i));
    return v;
  }

 private:
  std::string file_;
};

// The channel names a part's entry gives, sorted.
std::vector<std::string> channelsOf(const Json& part) {
  // Sorted because ordered_json keeps the order of the file: a part written as position then euler
  // in one key and euler then position in the next must compare equal.
  std::vector<std::string> out;
  for (auto it = part.begin(); it != part.end(); ++it)
    if (it.key() != "$comment") out.push_back(it.key());
  std::sort(out.begin(), out.end());
  return out;
}

// Turns the file's layout, keys holding parts, into the playback's layout, one track per part
// holding its own times. On return each channel list of a track is either empty or exactly as long
// as its times, which sample() relies on when it uses one pair of indices for all of them.
void readClip(const Reader& r, const Json& j, const std::string& ptr, AnimationClip& clip) {
  r.object(j, ptr);
  r.onlyKeys(j, ptr, {"length", "keys"});
  clip.length = r.number(r.need(j, ptr, "length"), ptr + "/length");
  if (clip.length < 0)
    r.fail(ContentErrorKind::OutOfRange, ptr + "/length",
           "a clip cannot be shorter than 0 seconds");
  const Json& keys = r.array(r.need(j, ptr, "keys"), ptr + "/keys");
  if (keys.empty())
    r.fail(ContentErrorKind::MissingKey, ptr + "/keys", "a clip needs at least one key");
  // Maps a part's name to its index in clip.tracks; an index stays right when the vector grows,
  // where a pointer would not.
  std::map<std::string, size_t> trackOf;
  // The channels each part gave in its first key, which the later keys are held to.
  std::map<std::string, std::vector<std::string>> channelsOfPart;
  // Below 0, so that a first key at time 0 passes the test for rising times.
  float lastTime = -1;
  for (size_t k = 0; k < keys.size(); ++k) {
    std::string kp = ptr + "/keys/" + std::to_string(k);
    r.object(keys[k], kp);
    r.onlyKeys(keys[k], kp, {"time", "pose"});
    float t = r.number(r.need(keys[k], kp, "time"), kp + "/time");
    // Equal times are refused too, so any two neighbouring keys of a track lie a positive span
    // apart and sample() has something to divide by.
    if (t <= lastTime) r.fail(ContentErrorKind::Invalid, kp + "/time", "key times must rise");
    // Playback never samples past the clip's length, so a later key could not be reached. The
    // allowance absorbs rounding in a last key meant to sit right at the end.
    if (t > clip.length + 1e-6f)
      r.fail(ContentErrorKind::OutOfRange, kp + "/time", "key after the end of the clip");
    lastTime = t;
    const Json& pose = r.object(r.need(keys[k], kp, "pose"), kp + "/pose");
    for (auto it = pose.begin(); it != pose.end(); ++it) {
      std::string pp = kp + "/pose/" + it.key();
      r.object(*it, pp);
      r.onlyKeys(*it, pp, {"euler", "position", "scale", "anchoredPosition", "zRotation", "color"});
      const std::vector<std::string> channels = channelsOf(*it);
      if (channels.empty()) r.fail(ContentErrorKind::MissingKey, pp, "a part needs at least one channel");
      // A part keeps the same channels in every key that mentions it.
      auto [known, first] = channelsOfPart.emplace(it.key(), channels);
      if (!first && known->second != channels)
        r.fail(ContentErrorKind::Invalid, pp, "the part's channels differ from its earlier keys");
      // The size before the push is the index the new track will get. For a part already known
      // emplace() changes nothing and returns the existing slot.
      auto [slot, fresh] = trackOf.emplace(it.key(), clip.tracks.size());
      if (fresh) clip.tracks.push_back({.part = it.key()});
      AnimationTrack& tr = clip.tracks[slot->second];
      // Only keys that mention the part add a time. If "head" appears in the first and third of
      // three keys, its track has two times and is interpolated straight across the second.
      tr.times.push_back(t);
      const Json& part = *it;
      auto has = [&](const char* c) { return part.contains(c); };
      auto at = [&](const char* c) { return pp + "/" + c; };
      // Converted to quaternions once at loading, so playback can blend rotations with nlerp().
      if (has("euler")) tr.rotations.push_back(quatFromEuler(r.vec3(part["euler"], at("euler"))));
      if (has("position")) tr.positions.push_back(r.vec3(part["position"], at("position")));
      if (has("scale")) tr.scales.push_back(r.vec3(part["scale"], at("scale")));
      if (has("anchoredPosition"))
        tr.anchoredPositions.push_back(r.vec2(part["anchoredPosition"], at("anchoredPosition")));
      if (has("zRotation")) tr.zRotations.push_back(r.number(part["zRotation"], at("zRotation")));
      if (has("color")) tr.colors.push_back(r.color(part["color"], at("color")));
    }
  }
}

}  // namespace

// Reads the sections in order of dependence, whatever their order in the file: states need the
// clips, and the default state and transitions need the states and parameters. Names become
// indices on the way, so playback can index its vectors without checks. An error throws, and the
// half-built controller is freed with its unique_ptr.
std::unique_ptr<AnimatorController> parseAnimatorController(const Json& doc,
                                                            const std::string& file) {
  Reader r(file);
  auto c = std::make_unique<AnimatorController>();
  r.object(doc, "");
  r.onlyKeys(doc, "", {"parameters", "clips", "states", "defaultState", "transitions"});

  if (doc.contains("parameters")) {
    const Json& ps = r.array(doc["parameters"], "/parameters");
    for (size_t i = 0; i < ps.size(); ++i) {
      std::string p = "/parameters/" + std::to_string(i);
      r.object(ps[i], p);
      r.onlyKeys(ps[i], p, {"name", "type", "default"});
      AnimatorParameter param;
      param.name = r.text(r.need(ps[i], p, "name"), p + "/name");
      // Searches the parameters read so far, so the error is placed at the second of two equal
      // names.
      if (c->findParameter(param.name) >= 0)
        r.fail(ContentErrorKind::Duplicate, p + "/name", "parameter '" + param.name + "' twice");
      std::string type = r.text(r.need(ps[i], p, "type"), p + "/type");
      // Both types end up in the same integer field, a bool as 0 or 1, which matches the int
      // values the playback holds.
      if (type == "bool") {
        param.type = AnimatorParameterType::Bool;
        if (ps[i].contains("default"))
          param.defaultValue = r.boolean(ps[i]["default"], p + "/default");
      } else if (type == "int") {
        param.type = AnimatorParameterType::Int;
        if (ps[i].contains("default"))
          param.defaultValue = r.integer(ps[i]["default"], p + "/default");
      } else {
        r.fail(ContentErrorKind::WrongType, p + "/type", "expected \"bool\" or \"int\"");
      }
      c->parameters.push_back(std::move(param));
    }
  }

  // Clip names matter only while loading; states keep the index.
  std::map<std::string, int> clipIndex;
  const Json& clips = r.object(r.need(doc, "", "clips"), "/clips");
  for (auto it = clips.begin(); it != clips.end(); ++it) {
    AnimationClip clip;
    clip.name = it.key();
    readClip(r, *it, "/clips/" + it.key(), clip);
    // Taken before the push, when the size is the index the clip is about to get.
    clipIndex[clip.name] = static_cast<int>(c->clips.size());
    c->clips.push_back(std::move(clip));
  }

  const Json& states = r.array(r.need(doc, "", "states"), "/states");
  if (states.empty())
    r.fail(ContentErrorKind::MissingKey, "/states", "a controller needs at least one state");
  for (size_t i = 0; i < states.size(); ++i) {
    std::string p = "/states/" + std::to_string(i);
    r.object(states[i], p);
    r.onlyKeys(states[i], p, {"name", "clip", "speed", "loop"});
    AnimatorState s;
    s.name = r.text(r.need(states[i], p, "name"), p + "/name");
    // Unique names matter because findState() returns the first match, so a second state of the
    // same name could not be reached by it.
    if (c->findState(s.name) >= 0)
      r.fail(ContentErrorKind::Duplicate, p + "/name", "state '" + s.name + "' twice");
    std::string clip = r.text(r.need(states[i], p, "clip"), p + "/clip");
    auto ci = clipIndex.find(clip);
    if (ci == clipIndex.end())
      r.fail(ContentErrorKind::UnknownName, p + "/clip", "no clip named '" + clip + "'");
    s.clip = ci->second;
    // Speed and loop are optional; when absent, the defaults of AnimatorState stay.
    if (states[i].contains("speed")) s.speed = r.number(states[i]["speed"], p + "/speed");
    if (states[i].contains("loop")) s.loop = r.boolean(states[i]["loop"], p + "/loop");
    c->states.push_back(std::move(s));
  }

  // Optional as well: without it the controller's own initial value stands, and
  // AnimatorPlayback::reset() clamps that to the states there are.
  if (doc.contains("defaultState")) {
    std::string d = r.text(doc["defaultState"], "/defaultState");
    c->defaultState = c->findState(d);
    if (c->defaultState < 0)
      r.fail(ContentErrorKind::UnknownName, "/defaultState", "no state named '" + d + "'");
  }

  if (doc.contains("transitions")) {
    const Json& ts = r.array(doc["transitions"], "/transitions");
    // Kept apart while reading, because the two groups are joined in a fixed order at the end.
    std::vector<AnimatorTransition> fromAny, fromState;
    for (size_t i = 0; i < ts.size(); ++i) {
      std::string p = "/transitions/" + std::to_string(i);
      r.object(ts[i], p);
      r.onlyKeys(ts[i], p, {"from", "to", "when", "exitTime", "duration"});
      AnimatorTransition t;
      std::string from = r.text(r.need(ts[i], p, "from"), p + "/from");
      if (from != "*") {
        t.from = c->findState(from);
        // The check must come before the value is kept: a negative `from` stands for any state, so
        // a misspelt name stored as -1 would turn into a transition from everywhere.
        if (t.from < 0)
          r.fail(ContentErrorKind::UnknownName, p + "/from", "no state named '" + from + "'");
      }
      std::string to = r.text(r.need(ts[i], p, "to"), p + "/to");
      t.to = c->findState(to);
      // startTransition() indexes the states with this value unchecked, so -1 must not get
      // through.
      if (t.to < 0) r.fail(ContentErrorKind::UnknownName, p + "/to", "no state named '" + to + "'");
      // A separate flag records that the key was given, so an exit time of 0 still counts as one.
      if (ts[i].contains("exitTime")) {
        t.hasExitTime = true;
        t.exitTime = r.number(ts[i]["exitTime"], p + "/exitTime");
      }
      // A duration of 0 is allowed and means a switch without a blend.
      if (ts[i].contains("duration")) {
        t.duration = r.number(ts[i]["duration"], p + "/duration");
        if (t.duration < 0)
          r.fail(ContentErrorKind::OutOfRange, p + "/duration",
                 "a blend cannot take less than 0 seconds");
      }
      if (ts[i].contains("when")) {
        const Json& w = r.array(ts[i]["when"], p + "/when");
        for (size_t k = 0; k < w.size(); ++k) {
          std::string cp = p + "/when/" + std::to_string(k);
          r.object(w[k], cp);
          r.onlyKeys(w[k], cp, {"param", "is", "equals", "notEquals", "greater", "less"});
          // Each entry of "when" becomes one condition, and conditionsHold() requires all of them.
          // A transition that should fire on either of two conditions has to be written as two
          // transitions.
          AnimatorCondition cond;
          std::string name = r.text(r.need(w[k], cp, "param"), cp + "/param");
          cond.parameter = c->findParameter(name);
          if (cond.parameter < 0)
            r.fail(ContentErrorKind::UnknownName, cp + "/param",
                   "no parameter named '" + name + "'");
          // Decides which tests are allowed: "is" for a bool parameter, the four comparisons for
          // an int.
          const bool isBool = c->parameters[static_cast<size_t>(cond.parameter)].type ==
                              AnimatorParameterType::Bool;
          // Counts the tests found in this entry, as the loop below would otherwise let a later
          // one overwrite an earlier one.
          int tests = 0;
          if (w[k].contains("is")) {
            if (!isBool)
              r.fail(ContentErrorKind::WrongType, cp + "/is", "'" + name + "' is an int parameter");
            cond.mode =
                r.boolean(w[k]["is"], cp + "/is") ? ConditionMode::IsTrue : ConditionMode::IsFalse;
            ++tests;
          }
          const std::pair<const char*, ConditionMode> intTests[] = {
              {"equals", ConditionMode::Equals},
              {"notEquals", ConditionMode::NotEquals},
              {"greater", ConditionMode::Greater},
              {"less", ConditionMode::Less}};
          // Tries all four keys instead of stopping at the first, so that a second test in the
          // same entry is counted and refused.
          for (auto& [key, mode] : intTests) {
            if (!w[k].contains(key)) continue;
            if (isBool)
              r.fail(ContentErrorKind::WrongType, cp + "/" + key,
                     "'" + name + "' is a bool parameter");
            cond.mode = mode;
            cond.value = r.integer(w[k][key], cp + "/" + key);
            ++tests;
          }
          // An entry with only "param" counts 0 and one with both "greater" and "less" counts 2;
          // both are errors. The range 1 < n < 5 is written as two entries, "greater": 1 and
          // "less": 5, for the same parameter.
          if (tests != 1)
            r.fail(ContentErrorKind::Invalid, cp, "a condition needs exactly one test");
          t.conditions.push_back(cond);
        }
      }
      // Without conditions and exit time a transition would fire at once, every frame.
      if (t.conditions.empty() && !t.hasExitTime)
        r.fail(ContentErrorKind::Invalid, p, "a transition needs a condition or an exit time");
      (t.from < 0 ? fromAny : fromState).push_back(std::move(t));
    }
    // advance() takes the first transition that holds, so those from any state win over those from
    // a named state, wherever they stand in the file. Within each group the file's order is kept.
    c->transitions = std::move(fromAny);
    c->transitions.insert(c->transitions.end(), fromState.begin(), fromState.end());
  }
  return c;
}

namespace {
// Returns null when no controller goes by that name, but lets a ContentError through when the file
// exists and its content is refused.
std::unique_ptr<Asset> resolveController(std::string_view name) {
  // Any ".." is refused, even inside a name like "a..b", so a name cannot step up out of the
  // animations folder. A subfolder such as "enemies/walk" is still possible.
  if (name.empty() || name.find("..") != std::string_view::npos) return nullptr;
  const std::string file = "animations/" + std::string(name) + ".json";
  if (!std::filesystem::exists(assetsDir() / file)) return nullptr;
  std::unique_ptr<Asset> controller = parseAnimatorController(readJsonAsset(file), file);
  forgetContentFile(file);  // the asset library keeps the controller for the run
  return controller;
}
}  // namespace

// Outside the unnamed namespace because animation_system.cpp declares it by hand and calls it from
// registerAnimationComponents(); a change of signature has to be made in both places.
void registerControllerResolver() {
  registerAssetResolver(AssetKind::AnimatorController, resolveController);
}

}  // namespace rf::engine
