#include "ui/local_text.h"

#include "services/common_const.h"
#include "services/json_data_manager.h"

namespace rf {

namespace {
// Labels of every scene are looked up under scene identifier 0.
constexpr int kSceneId = 0;
}  // namespace

void LocalText::describe(Fields& f) {
  RF_FIELDS(f, localText, localTextMeshUI, localTextMesh, textName, isChinesization);
}

void LocalText::awake() {
  isChinesization = CommonConst::Instance().isChinesization;
  if (!keyFromLabel()) textName = object().name();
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

void LocalText::apply(std::string& label) {
  if (keyFromLabel()) textName = label;
  const std::vector<std::string>* entry =
      JsonDataManager::Instance().FindLocalizationText(textName, kSceneId);
  if (!entry) return;
  const size_t language = isChinesization ? 0 : 1;
  if (language < entry->size()) label = (*entry)[language];
}

void LocalText::UpdataLocalText() {
  if (localText) apply(localText->text);
}

void LocalText::UpdatalocalTextMeshUI() {
  if (localTextMeshUI) apply(localTextMeshUI->text);
}

void LocalText::UpdatalocalTextMesh() {
  if (localTextMesh) apply(localTextMesh->text);
}

}  // namespace rf
