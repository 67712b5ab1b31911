/*
 * Puts localized wording into text built in code (localWords, localFormat) and into the labels of
 * objects carrying a LocalText. Both look a key up in JsonDataManager and take entry 0 for
 * Chinese, 1 otherwise. A LocalText labels itself on waking, and relabelAll repeats that for the
 * live ones, so the language flag in CommonConst must be set before either runs.
 */
#include "ui/local_text.h"

#include "services/common_const.h"
#include "services/json_data_manager.h"

namespace rf {

namespace {
// Labels of every scene are looked up under scene identifier 0.
constexpr int kSceneId = 0;
}  // namespace

std::string localWords(const std::string& key, const std::string& fallback) {
  const std::vector<std::string>* entry =
      JsonDataManager::Instance().FindLocalizationText(key, kSceneId);
  const size_t language = CommonConst::Instance().isChinesization ? 0 : 1;
  // An entry holding only the Chinese wording yields the fallback in the other language.
  if (!entry || language >= entry->size()) return fallback;
  return (*entry)[language];
}

std::string localFormat(const std::string& key, const std::string& fallback,
                        std::initializer_list<std::string> args) {
  const std::string pattern = localWords(key, fallback);
  std::string out;
  out.reserve(pattern.size());
  for (size_t i = 0; i < pattern.size(); ++i) {
    const size_t close = pattern[i] == '{' ? pattern.find('}', i) : std::string::npos;
    // Accepts one or two characters between the braces: "{0}/{1}" with "3" and "10" gives "3/10".
    // An empty pair, a non-digit or an index without an argument is copied as it stands.
    if (close != std::string::npos && close > i + 1 && close - i <= 3) {
      size_t index = 0;
      bool digits = true;
      for (size_t k = i + 1; k < close; ++k) {
        if (pattern[k] < '0' || pattern[k] > '9') digits = false;
        else index = index * 10 + static_cast<size_t>(pattern[k] - '0');
      }
      if (digits && index < args.size()) {
        out += *(args.begin() + index);
        i = close;
        continue;
      }
    }
    out += pattern[i];
  }
  return out;
}

void relabelAll() {
  for (Object* o : world().allObjects())
    for (const auto& c : o->components())
      if (auto* local = dynamic_cast<LocalText*>(c.get()); local && local->alive())
        local->relabel();
}

void LocalText::describe(Fields& f) {
  RF_FIELDS(f, localText, localTextMeshUI, localTextMesh, textName, isChinesization);
}

void LocalText::awake() { relabel(); }

void LocalText::relabel() {
  isChinesization = CommonConst::Instance().isChinesization;
  // Must precede the updates, which look up textName.
  if (!keyFromLabel() && textName.empty()) textName = object().name();
  findLabels();
  UpdataLocalText();
  UpdatalocalTextMeshUI();
  UpdatalocalTextMesh();
}

void LocalText::findLabels() {
  localText = object().getComponent<Text>();
  localTextMeshUI = object().getComponent<TextMeshUI>();
  localTextMesh = object().getComponent<TextMesh>();
}

void LocalText::apply(std::string& label, Keyed& keyed) {
  if (keyFromLabel()) {
    // After the first pass the label holds a translation, not its key, so the key is remembered.
    // Only a label that differs from what was last shown, meaning other code wrote it, becomes a
    // new key.
    if (!keyed.known || label != keyed.shown) keyed.key = label;
    keyed.known = true;
    textName = keyed.key;
  }
  const std::vector<std::string>* entry =
      JsonDataManager::Instance().FindLocalizationText(textName, kSceneId);
  const size_t language = isChinesization ? 0 : 1;
  // Without a translation the label keeps its text.
  if (entry && language < entry->size()) label = (*entry)[language];
  keyed.shown = label;
}

void LocalText::UpdataLocalText() {
  if (localText) apply(localText->text, text_);
}

void LocalText::UpdatalocalTextMeshUI() {
  if (localTextMeshUI) apply(localTextMeshUI->text, meshUI_);
}

void LocalText::UpdatalocalTextMesh() {
  if (localTextMesh) apply(localTextMesh->text, mesh_);
}

}  // namespace rf
