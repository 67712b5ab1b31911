/*
 * Records the hero's pose at each physics step, keeps the best-scoring landing for each jump
 * position and plays it back on a tinted copy of the hero's model. attachTo builds the model and
 * loads the level's file; fixedUpdate then drives the rest. A new hero begins an attempt, its
 * first touch starts the recording, cleanLanding marks the recording as worth keeping, and after a
 * short tail finishKept stores it and rewrites the file. Recording and playback share position_,
 * which is fixed for the whole attempt.
 */
#include "ghost/ghost_keeper.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <utility>

#include "hero/flip_controller.h"
#include "hero/flip_recorder.h"
#include "level/level_manager.h"
#include "platform/settings_store.h"
#include "state/global_manager.h"
#include "ui/scene_widgets.h"

namespace rf {

namespace {

constexpr int kParts = ghostJump::kParts;
static_assert(kParts == flipRecorder::kParts, "a ghost holds the parts the recorder records");

// The level number of a scene named "levelN", or -1.
int levelOfScene(const std::string& name) {
  constexpr std::string_view prefix = "level";
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return -1;
  int n = -1;
  const char* first = name.data() + prefix.size();
  const char* last = name.data() + name.size();
  auto [end, ec] = std::from_chars(first, last, n);
  // The whole rest of the name must be a number: "level12" gives 12, while "level1b" stops early
  // and "level-3" is negative, so both give -1.
  return ec == std::errc() && end == last && n >= 0 ? n : -1;
}

// Used for both the live hero and the ghost, so that index k means the same body part on each. A
// part beyond the end of `source` stays an empty reference, which the users of these lists test
// for.
void bindRecorded(const std::vector<Ref<Transform>>& source, std::vector<Ref<Transform>>& into) {
  into.assign(kParts, Ref<Transform>());
  for (int k = 0; k < kParts; ++k) {
    const size_t from = static_cast<size_t>(flipRecorder::sourcePart(k));
    if (from < source.size()) into[static_cast<size_t>(k)] = source[from];
  }
}

// Read anew at each step, so switching ghosts on or off takes effect at the next one.
const settingsInfo& gameSettings() { return globalManager::tzGameData.gameSettings; }

// The rolling window keeps the last 30 to 59 steps, as the flip recorder's.
constexpr int kWindowEnd = 59;
constexpr int kWindowKeep = 30;

}  // namespace

ghostKeeper::ghostKeeper() {}

void ghostKeeper::describe(Fields& f) {
  RF_FIELDS(f, level, showing, shownStep, recording, recordedSteps, keptPosition, keptPoints,
            fileProblem);
}

// Returns the existing keeper when there is one. The step buffers get their full size here because
// recordStep writes rows by index and never grows them. The level must be set before loadFile,
// which builds the path from it.
ghostKeeper* ghostKeeper::attachTo(levelManager& lm) {
  if (ghostKeeper* k = instance.get()) return k;
  Object* o = world().createObject("ghostKeeper");
  auto* k = o->addComponent<ghostKeeper>();
  instance = k;
  k->level = levelOfScene(world().sceneName());
  k->pelvisPosition_.assign(kMaxSteps, Vec3{0});
  k->pelvisRotation_.assign(kMaxSteps, Quat{1, 0, 0, 0});
  k->rotation_.assign(static_cast<size_t>(kMaxSteps) * kParts, Quat{1, 0, 0, 0});
  k->heroParts_.assign(kParts, Ref<Transform>());
  k->buildModel(lm);
  k->loadFile();
  return k;
}

void ghostKeeper::onDisable() {
  // A landing still in its tail when the scene ends is kept with what it has.
  if (keptPosition >= 0) finishKept();
  // Clears the shared reference only when it points to this keeper, so a later attachTo can create
  // a new one.
  if (instance == this) instance.reset();
}

// --- the ghost model ----------------------------------------------------------------------------

void ghostKeeper::buildModel(const levelManager& lm) {
  // When the hero, its controller, its model or the mesh is missing, model_ stays empty and show()
  // keeps the ghost hidden; recording and saving do not depend on it.
  Object* hero = lm.flipHero.get();
  flipController* controller = hero ? hero->getComponent<flipController>().get() : nullptr;
  Object* heroModel = widgets::child(hero, 1);
  if (!controller || !heroModel) return;
  auto mesh = heroModel->getComponent<SkinnedMeshRenderer>();
  if (!mesh) return;

  // The animated rig's transforms, copied with their names and local poses and nothing else.
  std::vector<std::pair<Transform*, Transform*>> copies;
  Object* root = world().createObject("ghostHero");
  root->setActive(false);
  // A local struct, because the copy calls itself for each child. Each pair in `copies` links an
  // original transform to its copy, which is how bones and recorded parts are translated
  // afterwards.
  struct Walk {
    static void copy(Transform& from, Object& to,
                     std::vector<std::pair<Transform*, Transform*>>& copies) {
      to.transform().setLocalPosition(from.localPosition());
      to.transform().setLocalRotation(from.localRotation());
      to.transform().setLocalScale(from.localScale());
      copies.emplace_back(&from, &to.transform());
      for (Transform* c : from.children())
        copy(*c, *to.world().createObject(c->object().name(), &to), copies);
    }
  };
  Walk::copy(heroModel->transform(), *root, copies);
  // Gives an empty reference for a transform outside the copied model.
  auto copyOf = [&copies](const Ref<Transform>& t) -> Ref<Transform> {
    for (auto& [from, to] : copies)
      if (from == t.get()) return to;
    return nullptr;
  };

  auto* look = root->addComponent<SkinnedMeshRenderer>();
  look->sharedMesh = mesh->sharedMesh;
  look->materials = mesh->materials;
  // The bones keep the order of the original list, since the mesh's skin weights refer to bones by
  // index. A bone with no copy still takes its place as an empty entry, or the later ones would
  // shift.
  look->bones.clear();
  for (const Ref<Transform>& b : mesh->bones) look->bones.push_back(copyOf(b));
  look->castShadows = false;
  look->tint = kTint;

  // Same order as transformPart, because bindRecorded looks parts up by their index in that list.
  std::vector<Ref<Transform>> rig;
  for (const Ref<Transform>& t : controller->transformPart) rig.push_back(copyOf(t));
  bindRecorded(rig, ghostParts_);
  model_ = root;
}

// --- the file -----------------------------------------------------------------------------------

void ghostKeeper::loadFile() {
  const std::filesystem::path& dir = dataFolder();
  // A scene that is not a numbered level, or a run without a data folder, has ghosts in memory
  // only.
  if (level < 0 || dir.empty()) return;
  ghostFile::LoadResult r = ghostFile::loadGhostFile(ghostFile::pathFor(dir, level), level);
  switch (r.outcome) {
    case ghostFile::LoadOutcome::loaded:
      jumps_ = std::move(r.jumps);
      break;
    case ghostFile::LoadOutcome::missing:
      break;
    case ghostFile::LoadOutcome::movedAside:
      fileProblem = r.reason;
      std::fprintf(stderr, "ragflip: the ghosts of level %d were refused (%s) and kept as %s\n",
                   level, r.reason.c_str(), r.movedTo.string().c_str());
      break;
    case ghostFile::LoadOutcome::keptInPlace:
      fileProblem = r.reason;
      // The refused file is still at its path, so saving is turned off to keep it from being
      // overwritten. New ghosts still play until the keeper goes.
      writable_ = false;
      std::fprintf(stderr,
                   "ragflip: the ghosts of level %d were refused (%s) and could not be moved "
                   "aside; no ghost of this level is kept this time\n",
                   level, r.reason.c_str());
      break;
  }
}

// The pointer leads into jumps_ and is good only until that vector is changed; finishKept has to
// look it up again after inserting and sorting.
const ghostJump* ghostKeeper::jumpAt(int position) const {
  for (const ghostJump& j : jumps_)
    if (j.position == position) return &j;
  return nullptr;
}

// --- following the hero -------------------------------------------------------------------------

void ghostKeeper::cleanLanding(int position, int points) {
  // A landing counts only while this attempt is being recorded and only at its own position. A
  // second call before the tail runs out replaces the points and starts the tail again.
  if (!recording || position != position_) return;
  keptPosition = position;
  keptPoints = points;
  tailLeft_ = kTailSteps;
}

void ghostKeeper::startAttempt(flipController& hero) {
  bindRecorded(hero.transformPart, heroParts_);
  const auto& table = globalManager::levelPositionsInfo;
  const bool inTable = position_ >= 0 && static_cast<size_t>(position_) < table.size();
  // At these positions the recording becomes a rolling window, so a long wait before the release
  // does not fill the buffer.
  rolling_ = inTable && (table[static_cast<size_t>(position_)].isHorizontalBar ||
                         table[static_cast<size_t>(position_)].dontRotate);
  recordedSteps = 0;
  recording = true;
}

// Leaves recordedSteps and the buffers alone: finishKept calls this first and copies the rows
// afterwards.
void ghostKeeper::dropRecording() {
  recording = false;
  keptPosition = -1;
  tailLeft_ = 0;
}

void ghostKeeper::recordStep() {
  // Once the buffer is full nothing more is written. Without a kept landing the recording ends;
  // with one it stays on, so that fixedUpdate can count the tail down and finish it.
  if (recordedSteps >= kMaxSteps) {
    recording = keptPosition >= 0;  // full: a kept landing still waits for its tail
    return;
  }
  const size_t row = static_cast<size_t>(recordedSteps);
  if (Transform* pelvis = heroParts_[0]) {
    pelvisPosition_[row] = pelvis->position();
    pelvisRotation_[row] = pelvis->rotation();
  }
  for (int k = 1; k < kParts; ++k)
    if (Transform* t = heroParts_[static_cast<size_t>(k)])
      rotation_[row * kParts + static_cast<size_t>(k)] = t->rotation();
  // The window rolls until the release of the jump button (the hero's second touch).
  flipController* hero = hero_.get();
  if (rolling_ && hero && hero->currentJumpTouch >= 2) rolling_ = false;
  // Row 59 has just been written, so rows 0 to 59 are full. `moved` is 59 + 1 - 30 = 30: rows 30
  // to 59 go to 0 to 29, the count becomes 29 and the increment below makes it 30, the next free
  // row. The two ranges do not overlap.
  if (rolling_ && recordedSteps == kWindowEnd) {
    const int moved = kWindowEnd + 1 - kWindowKeep;
    std::copy_n(pelvisPosition_.begin() + moved, kWindowKeep, pelvisPosition_.begin());
    std::copy_n(pelvisRotation_.begin() + moved, kWindowKeep, pelvisRotation_.begin());
    std::copy_n(rotation_.begin() + moved * kParts, kWindowKeep * kParts, rotation_.begin());
    recordedSteps = kWindowKeep - 1;
  }
  recordedSteps += 1;
}

void ghostKeeper::finishKept() {
  // Taken before dropRecording resets keptPosition.
  const int position = keptPosition;
  const int points = keptPoints;
  dropRecording();
  if (position < 0 || recordedSteps < 1) return;
  const ghostJump* old = jumpAt(position);
  // A new landing must score strictly more; on equal points the older ghost stays.
  if (old && points <= old->points) return;

  ghostJump j;
  j.position = position;
  j.points = points;
  const auto& table = globalManager::levelPositionsInfo;
  if (static_cast<size_t>(position) < table.size())
    j.start = table[static_cast<size_t>(position)].point;
  const size_t n = static_cast<size_t>(recordedSteps);
  j.pelvisPosition.assign(pelvisPosition_.begin(), pelvisPosition_.begin() + n);
  j.pelvisRotation.assign(pelvisRotation_.begin(), pelvisRotation_.begin() + n);
  j.rotation.assign(rotation_.begin(), rotation_.begin() + n * kParts);

  // The ghost on show may be the one replaced; it goes on with the new one from the same step.
  const bool wasPlaying = playing_ != nullptr;
  // Let go before jumps_ changes, since assigning, growing or sorting the vector can leave the
  // pointer on another jump or on freed memory.
  playing_ = nullptr;
  auto it = std::find_if(jumps_.begin(), jumps_.end(),
                         [position](const ghostJump& g) { return g.position == position; });
  if (it != jumps_.end())
    *it = std::move(j);
  else
    jumps_.push_back(std::move(j));
  std::sort(jumps_.begin(), jumps_.end(),
            [](const ghostJump& a, const ghostJump& b) { return a.position < b.position; });
  // With the pointer renewed, fixedUpdate finds the same jump in its own lookup and does not
  // restart the playback.
  if (wasPlaying) playing_ = jumpAt(position);

  const std::filesystem::path& dir = dataFolder();
  if (!writable_ || level < 0 || dir.empty()) return;
  std::string why;
  // The file is rewritten with all of the level's jumps. After a failed write the new ghost stays
  // in memory and goes out with the next successful one.
  if (!ghostFile::writeGhostFile(ghostFile::pathFor(dir, level), level, jumps_, &why))
    std::fprintf(stderr, "ragflip: the ghost of level %d position %d could not be kept: %s\n",
                 level, position, why.c_str());
}

// --- the step -----------------------------------------------------------------------------------

void ghostKeeper::show(const ghostJump* jump, int step) {
  const bool on = jump != nullptr && model_;
  if (on != showing) {
    showing = on;
    if (Object* m = model_.get()) m->setActive(on);
  }
  if (!on) return;
  // The clamp needs at least one step, which holds for both sources: decode refuses a jump of 0
  // steps and finishKept returns without any.
  step = std::clamp(step, 0, jump->steps() - 1);
  shownStep = step;
  const size_t row = static_cast<size_t>(step);
  // Only the pelvis is given a position, so this offset moves the whole figure; the other parts
  // receive rotations alone.
  const Vec3 beside{0, 0, kBesideZ};
  if (Transform* pelvis = ghostParts_[0]) {
    pelvis->setPosition(jump->pelvisPosition[row] + beside);
    pelvis->setRotation(jump->pelvisRotation[row]);
  }
  for (int k = 1; k < kParts; ++k)
    if (Transform* t = ghostParts_[static_cast<size_t>(k)])
      t->setRotation(jump->rotation[row * kParts + static_cast<size_t>(k)]);
}

void ghostKeeper::fixedUpdate() {
  levelManager* lm = levelManager::currentLevelManager.get();
  flipController* hero = lm ? lm->currentFlipController.get() : nullptr;

  // A new hero is a new attempt: what was recorded of the last one is over.
  if (hero != hero_.get()) {
    // Must come before dropRecording, which forgets the landing, and before ghostAtStart_ is
    // worked out below, so that a ghost just kept already plays in the attempt now beginning.
    if (keptPosition >= 0) finishKept();
    dropRecording();
    hero_ = hero;
    pressed_ = false;
    // Held for the whole attempt, even if the level's current position moves on after a landing;
    // -1 matches no ghost.
    position_ = lm ? lm->currentLevelPosition : -1;
    loopRest_ = 0;
    playing_ = nullptr;
    shownStep = -1;  // the ghost of the new position starts at its first step at once
    // A ghost kept during this attempt shows from the next one on.
    ghostAtStart_ = jumpAt(position_) != nullptr;
  }

  if (hero) {
    if (!pressed_ && hero->currentJumpTouch >= 1) {
      pressed_ = true;
      shownStep = -1;  // the attempt restarts the ghost with the player
      loopRest_ = 0;
      if (lm && !lm->inJumpHelp) startAttempt(*hero);
    }
    // Only a clean landing inside the zone is kept; anything else ends the recording.
    if (recording && keptPosition < 0 && hero->jumpState == "fall") dropRecording();
  }
  if (recording) {
    recordStep();
    // Runs after recordStep, so the pose of the final tail step is included. The countdown moves
    // only once a landing is kept, because the first condition cuts the test short.
    if (keptPosition >= 0 && --tailLeft_ <= 0) finishKept();
  }

  // What is shown.
  const bool wanted = hero && lm && !lm->inJumpHelp && gameSettings().ghostsOn &&
                      !(flipRecorder::instance && flipRecorder::instance->isShow);
  const ghostJump* jump = wanted && ghostAtStart_ ? jumpAt(position_) : nullptr;
  if (jump && position_ >= 0 &&
      static_cast<size_t>(position_) < globalManager::levelPositionsInfo.size()) {
    // A ghost recorded at another start (the level's table has changed since) is not this
    // position's.
    const Vec3 start = globalManager::levelPositionsInfo[static_cast<size_t>(position_)].point;
    // Exact comparison works here because the file stores the bits of each float unchanged, so a
    // start point that has not moved compares equal.
    if (glm::any(glm::notEqual(start, jump->start))) jump = nullptr;
  }
  // A different ghost, or one coming back after being hidden, starts from its first step: -1
  // becomes 0 through the increment below.
  if (jump != playing_) {
    playing_ = jump;
    if (shownStep >= 0) shownStep = -1;
  }
  if (!jump) {
    show(nullptr, 0);
    return;
  }
  int next = shownStep + 1;
  if (next >= jump->steps()) {
    next = jump->steps() - 1;
    // After the press the last pose is held until the attempt ends. Before it, a kPauseSteps of 3
    // would show the last pose for three steps in all, one on reaching it and two at rest, and
    // then return to step 0.
    if (!pressed_) {
      // Standing by: rest on the last pose, then loop.
      if (loopRest_ == 0) loopRest_ = kPauseSteps;
      if (--loopRest_ == 0) next = 0;
    }
  }
  show(jump, next);
}

}  // namespace rf
