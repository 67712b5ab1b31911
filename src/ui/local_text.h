#pragma once
// Labels that take their wording from the localization table when they are created, in the
// language CommonConst selects. LocalText looks its entry up by the object's name; LocalText2
// by the label's own scene text, so a label whose text is its key shows the wording instead.
//
// A label without an entry, or whose entry lacks the selected language, keeps its text.

#include <initializer_list>
#include <string>

#include "platform/scene.h"
#include "platform/ui.h"

namespace rf {

// The wording of the table's entry `key` (scene identifier 0) in the selected language, or
// `fallback` when the table has none: for texts the game's code builds.
std::string localWords(const std::string& key, const std::string& fallback);

// localWords with "{0}", "{1}", ... replaced by `args` in order; a placeholder without an
// argument stays as written.
std::string localFormat(const std::string& key, const std::string& fallback,
                        std::initializer_list<std::string> args);

class LocalText : public Component {
  RF_COMPONENT(LocalText)
 public:
  Ref<Text> localText;
  Ref<TextMeshUI> localTextMeshUI;
  Ref<TextMesh> localTextMesh;
  std::string textName;
  bool isChinesization = false;

  void describe(Fields& f) override;
  void awake() override;

  void UpdataLocalText();
  void UpdatalocalTextMeshUI();
  void UpdatalocalTextMesh();
  void UpdataUILabel() {}
  void TextScal() {}

 protected:
  // Whether each update first takes the label's text as its key (LocalText2).
  virtual bool keyFromLabel() const { return false; }
  void findLabels();
  // The wording for `label` under `textName`, written into it when the table has one.
  void apply(std::string& label);
};

class LocalText2 : public LocalText {
  RF_COMPONENT(LocalText2)
 protected:
  bool keyFromLabel() const override { return true; }
};

}  // namespace rf
