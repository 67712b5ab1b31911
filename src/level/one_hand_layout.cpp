#include "level/one_hand_layout.h"

namespace rf {

void oneHandLayout::describe(Fields& f) {
  RF_FIELDS(f, jumpButton, firstFlipButton, twoFlipButton, choiceButtons, jumpAt, firstFlipAt,
            twoFlipAt, jumpSize, flipSize);
}

namespace {
void place(RectTransform* rt, int hand, Vec2 at, float size) {
  if (!rt) return;
  const float side = hand == oneHandLayout::kLeft ? 0.0f : 1.0f;
  rt->anchorMin = rt->anchorMax = {side, 0};
  rt->pivot = {0.5f, 0.5f};
  rt->anchoredPosition = {hand == oneHandLayout::kLeft ? at.x : -at.x, at.y};
  // Scaled, not resized: the icon inside keeps its place in the circle.
  const float k = rt->sizeDelta.x > 0 ? size / rt->sizeDelta.x : 1.0f;
  rt->transform().setLocalScale({k, k, 1});
}
}  // namespace

void oneHandLayout::apply(int hand) {
  if (hand != kLeft && hand != kRight) return;
  place(jumpButton.get(), hand, jumpAt, jumpSize);
  place(firstFlipButton.get(), hand, firstFlipAt, flipSize);
  place(twoFlipButton.get(), hand, twoFlipAt, flipSize);
  if (hand != kLeft) return;
  // The left thumb's corner is the choices' own: they go to the bottom right, mirrored.
  for (Ref<RectTransform>& c : choiceButtons) {
    if (!c) continue;
    c->anchorMin.x = c->anchorMax.x = 1.0f - c->anchorMin.x;
    c->anchoredPosition.x = -c->anchoredPosition.x;
  }
}

}  // namespace rf
