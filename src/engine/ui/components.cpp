// Field descriptions of the UI components, the click button and their registration.

#include "engine/ui/ui_system.h"

namespace rf {

// The same field list serves loading and the other passes over a component, so a field left out
// here is not carried by any of them.
void Canvas::describe(Fields& f) {
  RF_FIELDS(f, referenceResolution, matchWidthOrHeight, sortingOrder);
}

// `fitSize` is the room the content needs; an axis at zero or below never shrinks the element in
// fitScale.
void RectTransform::describe(Fields& f) {
  RF_FIELDS(f, anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta, zRotation, fitSize);
}

void Image::describe(Fields& f) {
  RF_FIELDS(f, sprite, color, fillMethod, fillAmount, raycastTarget, preserveAspect);
}

void Text::describe(Fields& f) {
  RF_FIELDS(f, text, color, fontSize, alignment, richText, raycastTarget, font);
}

void TextMeshUI::describe(Fields& f) {
  RF_FIELDS(f, text, color, fontSize, alignment);
}

void TextMesh::describe(Fields& f) {
  RF_FIELDS(f, text, color, characterSize, fontSize, alignment);
}

// `onClick` goes through describeEvent, which on loading reports an action whose target lacks the
// named method.
void UiButton::describe(Fields& f) {
  f.field("interactable", interactable);
  describeEvent(f, "onClick", onClick);
}

// The state is checked at the moment of the click, so a button switched off after the press does
// not fire.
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
