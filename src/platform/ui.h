#pragma once
// The user interface model: canvases with a scaler, rect transforms, images, text labels with
// colour markup, text meshes, pointer events and the standard click button.
//
// Layout: a canvas maps its reference resolution onto the screen (see Canvas). Every UI object
// under it has a RectTransform; its rectangle is computed from the parent's rectangle, its
// anchors, pivot, anchored position and size, in canvas units (y up, origin at the lower left).
// Drawing and touch routing follow hierarchy order: later siblings are drawn over earlier ones,
// and a touch goes to the topmost active touch target under the finger.

#include <string>
#include <vector>

#include "platform/rendering.h"
#include "platform/scene.h"

namespace rf {

// Scales a reference resolution to the screen, blending between matching the width (match 0)
// and the height (match 1) on a logarithmic scale.
class Canvas : public Component {
  RF_COMPONENT(Canvas)
 public:
  void describe(Fields& f) override;

  Vec2 referenceResolution{1280, 720};
  float matchWidthOrHeight = 0.5f;
  int sortingOrder = 0;

  // Screen pixels per canvas unit for a screen of that size, the player's interface scale
  // included.
  float scaleFactor(Vec2 screenSize) const;
  // The canvas size in canvas units for a screen of that size.
  Vec2 canvasSize(Vec2 screenSize) const;
};

// The player's interface scale for every canvas at once (1 = as designed; 0.8 .. 1.5 are offered).
void setInterfaceScale(float scale);
float interfaceScale();

struct Rect {
  Vec2 min{0}, max{0};
  Vec2 size() const { return max - min; }
  Vec2 center() const { return (min + max) * 0.5f; }
  bool contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

class RectTransform : public Component {
  RF_COMPONENT(RectTransform)
 public:
  void describe(Fields& f) override;

  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{0, 0};
  Vec2 sizeDelta{100, 100};
  float zRotation = 0;  // degrees, counter-clockwise, about the pivot
  // The room (canvas units) a laid-out page needs. Where a large interface scale leaves its
  // parent smaller than that (and than the parent was at 100 %: the designed layout never
  // changes), the element is drawn shrunk about its pivot by the
  // factor f that makes the room fit, and its stretched extent is laid out 1/f as large: a
  // stretched page still covers its place with the room inside, a fixed size (a bar's height)
  // shrinks with f, and everything in it keeps its proportions. 0 in a component: that
  // direction never shrinks it. (0, 0): off.
  Vec2 fitSize{0, 0};

  // Turns the rectangle about its own z axis (positive: counter-clockwise).
  void rotateZ(float degrees);
  // The rectangle in its canvas's units, rotation ignored.
  Rect canvasRect() const;
  // The rectangle in screen pixels (y down, origin top left), rotation ignored.
  Rect screenRect() const;
  // The nearest canvas above, or nullptr.
  Canvas* canvas() const;
};

// Pointer events as the UI delivers them. `position` is in screen pixels (y down).
struct PointerEvent {
  int pointerId = 0;
  Vec2 position{0};
  Object* pressTarget = nullptr;  // the object that received the press
};

// Components that want touches implement these. A press goes to the nearest handler at or above
// the touch target that was hit; its release goes to that same handler wherever the finger is;
// a click follows when the release is over the object that took the press.
class PointerDownHandler {
 public:
  virtual ~PointerDownHandler() = default;
  virtual void onPointerDown(const PointerEvent&) = 0;
};
class PointerUpHandler {
 public:
  virtual ~PointerUpHandler() = default;
  virtual void onPointerUp(const PointerEvent&) = 0;
};
// Moves of a finger (or the mouse with its button down) that is held after a press, delivered to
// the handler that took the press, wherever the finger is: a slider follows its drag.
class PointerDragHandler {
 public:
  virtual ~PointerDragHandler() = default;
  virtual void onPointerDrag(const PointerEvent&) = 0;
};
class PointerClickHandler {
 public:
  virtual ~PointerClickHandler() = default;
  virtual void onPointerClick(const PointerEvent&) = 0;
};

enum class ImageFill { None = 0, Horizontal = 1, Vertical = 2, Radial = 3 };

class Image : public Component {
  RF_COMPONENT(Image)
 public:
  void describe(Fields& f) override;

  const Sprite* sprite = nullptr;
  Color color;
  ImageFill fillMethod = ImageFill::None;
  float fillAmount = 1;       // 0..1, used when fillMethod is not None
  bool raycastTarget = true;  // the touch target flag: whether touches hit it
  bool preserveAspect = false;
};

// One stretch of a label's text in one colour.
struct TextRun {
  std::string text;
  Color color;
  friend bool operator==(const TextRun&, const TextRun&) = default;
};

// Splits "<color=#RRGGBB>red</color> plain" into coloured runs; `base` colours what no tag
// covers. Tags nest; an unmatched or unknown tag stays as literal text.
std::vector<TextRun> parseColorMarkup(const std::string& text, const Color& base);
// The text without its colour tags.
std::string stripColorMarkup(const std::string& text);

enum class TextAlign { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight,
                       LowerLeft, LowerCenter, LowerRight };

// The standard text label.
class Text : public Component {
  RF_COMPONENT(Text)
 public:
  void describe(Fields& f) override;

  std::string text;
  Color color;
  int fontSize = 32;
  TextAlign alignment = TextAlign::MiddleCenter;
  bool richText = true;
  bool raycastTarget = false;
  const Font* font = nullptr;  // nullptr: the default font

  std::vector<TextRun> runs() const;
};

// A text-mesh label drawn in the interface.
class TextMeshUI : public Component {
  RF_COMPONENT(TextMeshUI)
 public:
  void describe(Fields& f) override;
  std::string text;
  Color color;
  float fontSize = 36;
  TextAlign alignment = TextAlign::MiddleCenter;
};

// A text-mesh label standing in the 3D world (score pop-ups over the platforms).
class TextMesh : public Component {
  RF_COMPONENT(TextMesh)
 public:
  void describe(Fields& f) override;
  std::string text;
  Color color;
  float characterSize = 0.1f;  // metres per font unit
  int fontSize = 48;
  TextAlign alignment = TextAlign::MiddleCenter;
};

// The standard interface button: a click on its object runs onClick while interactable.
class UiButton : public Component, public PointerClickHandler {
  RF_COMPONENT(UiButton)
 public:
  void describe(Fields& f) override;
  void onPointerClick(const PointerEvent&) override;

  bool interactable = true;
  Event onClick;
};

// Describes an event list as an array of actions {"target": "@path", "method": "name", "arg": A},
// A absent or an integer, a number, true/false or a text. Loading fails on an action whose target
// carries no component with that method.
void describeEvent(Fields& f, std::string_view name, Event& e);

// Touch routing, for the input layer and for scripts.
class UiInput {
 public:
  virtual ~UiInput() = default;
  // Screen pixels, y down, origin top left.
  virtual void pointerDown(int pointerId, Vec2 position) = 0;
  virtual void pointerUp(int pointerId, Vec2 position) = 0;
  virtual void pointerMove(int pointerId, Vec2 position) = 0;
  // The topmost active touch target at a point, or nullptr.
  virtual Object* hitTest(Vec2 position) const = 0;
  // Releases every pointer that is down (focus lost).
  virtual void releaseAll() = 0;
};

UiInput& uiInput();

}  // namespace rf
