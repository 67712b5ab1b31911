#pragma once
// Labels that take their wording from the localization table, in the language CommonConst
// selects: when they wake, and again at every relabelAll() (the settings page's language
// switch). LocalText looks its entry up by the object's name; LocalText2 by the label's own
// scene text, so a label whose text is its key (the Chinese wording) shows the selected
// language's instead.
//
// A LocalText2 label keeps the key it woke with: relabelled to English and back, it finds its
// Chinese entry again. Only when the code writes another text into the label does that text
// become its key.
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

// Writes every localized label of the running world, shown or hidden, again in the language
// CommonConst selects now. Texts the drivers build are theirs to write again.
void relabelAll();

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

  // Every label of the object in the language CommonConst selects now.
  void relabel();

  void UpdataLocalText();
  void UpdatalocalTextMeshUI();
  void UpdatalocalTextMesh();
  void UpdataUILabel() {}
  void TextScal() {}

 protected:
  // Whether each label is looked up by its own text (LocalText2) rather than by textName.
  virtual bool keyFromLabel() const { return false; }
  void findLabels();

 private:
  // What one label was keyed by and last shown, so that a relabel finds the key again however
  // often the language changed, and tells a text the code wrote since (a new key) from its own.
  struct Keyed {
    bool known = false;
    std::string key;
    std::string shown;
  };
  // The wording for `label`, written into it when the table has one.
  void apply(std::string& label, Keyed& keyed);

  Keyed text_, meshUI_, mesh_;
};

class LocalText2 : public LocalText {
  RF_COMPONENT(LocalText2)
 protected:
  bool keyFromLabel() const override { return true; }
};

}  // namespace rf
