// Field descriptions of the UI components, the click button and their registration.

#include "engine/ui/ui_system.h"

namespace rf {

void Canvas::describe(Fields& f) {
  f.field("referenceResolution", referenceResolution);
  f.field("matchWidthOrHeight", matchWidthOrHeight);
  f.field("sortingOrder", sortingOrder);
}

void RectTransform::describe(Fields& f) {
  f.field("anchorMin", anchorMin);
  f.field("anchorMax", anchorMax);
  f.field("pivot", pivot);
  f.field("anchoredPosition", anchoredPosition);
  f.field("sizeDelta", sizeDelta);
  f.field("zRotation", zRotation);
}

void Image::describe(Fields& f) {
  f.field("sprite", sprite);
  f.field("color", color);
  f.field("fillMethod", fillMethod);
  f.field("fillAmount", fillAmount);
  f.field("raycastTarget", raycastTarget);
  f.field("preserveAspect", preserveAspect);
}

void Text::describe(Fields& f) {
  f.field("text", text);
  f.field("color", color);
  f.field("fontSize", fontSize);
  f.field("alignment", alignment);
  f.field("richText", richText);
  f.field("raycastTarget", raycastTarget);
  f.field("font", font);
}

void TextMeshUI::describe(Fields& f) {
  f.field("text", text);
  f.field("color", color);
  f.field("fontSize", fontSize);
  f.field("alignment", alignment);
}

void TextMesh::describe(Fields& f) {
  f.field("text", text);
  f.field("color", color);
  f.field("characterSize", characterSize);
  f.field("fontSize", fontSize);
  f.field("alignment", alignment);
}

void UiButton::describe(Fields& f) {
  f.field("interactable", interactable);
  describeEvent(f, "onClick", onClick);
}

void UiButton::onPointerClick(const PointerEvent&) {
  if (interactable && isActiveAndEnabled()) onClick.invoke();
}

namespace engine {

void registerUiComponents() {
  registerComponentType<Canvas>(ComponentOrigin::Engine);
  registerComponentType<RectTransform>(ComponentOrigin::Engine);
  registerComponentType<Image>(ComponentOrigin::Engine);
  registerComponentType<Text>(ComponentOrigin::Engine);
  registerComponentType<TextMeshUI>(ComponentOrigin::Engine);
  registerComponentType<TextMesh>(ComponentOrigin::Engine);
  registerComponentType<UiButton>(ComponentOrigin::Engine);
}

}  // namespace engine
}  // namespace rf
