#include "harness.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <map>
#include <sstream>
#include <typeinfo>
#include <vector>

#include "engine/animation/animation_system.h"
#include "engine/audio/audio_module.h"
#include "engine/core/content_files.h"
#include "engine/core/runtime.h"
#include "engine/physics/physics_system.h"
#include "engine/render/render_module.h"
#include "engine/ui/ui_system.h"
#include "game_components.h"
#include "lab/register_lab.h"
#include "platform/static_state.h"

namespace rf::fuzz {

namespace {

constexpr std::string_view kFileMarker = "//@ ";

struct InputFile {
  std::string path;
  std::string_view text;
};

// The input's files, the first at `primary`.
std::vector<InputFile> splitInput(std::string_view input, const std::string& primary) {
  std::vector<InputFile> files{{primary, {}}};
  size_t start = 0;  // of the current file's text
  size_t line = 0;
  auto close = [&](size_t end) { files.back().text = input.substr(start, end - start); };
  while (line < input.size()) {
    size_t next = input.find('\n', line);
    next = next == std::string_view::npos ? input.size() : next + 1;
    std::string_view text = input.substr(line, next - line);
    if (text.substr(0, kFileMarker.size()) == kFileMarker) {
      close(line);
      std::string_view path = text.substr(kFileMarker.size());
      while (!path.empty() && (path.back() == '\n' || path.back() == '\r' || path.back() == ' '))
        path.remove_suffix(1);
      files.push_back({std::string(path), {}});
      start = next;
    }
    line = next;
  }
  close(input.size());
  return files;
}

// The copy of the assets folder, made once per process and removed at its normal end; the
// original texts of its files are kept to put back whatever an input overwrote.
class Sandbox {
 public:
  Sandbox() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "ragflip-fuzz-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) {
      std::perror("ragflip fuzz: mkdtemp");
      std::abort();
    }
    root_ = tmpl;
    std::filesystem::copy(RAGFLIP_ASSETS_DIR, root_, std::filesystem::copy_options::recursive);
    for (const auto& e : std::filesystem::recursive_directory_iterator(root_))
      if (e.is_regular_file()) {
        std::ifstream in(e.path(), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        originals_[e.path().lexically_relative(root_).generic_string()] = ss.str();
      }
  }
  ~Sandbox() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }

  const std::filesystem::path& root() const { return root_; }

  // False when `relative` may not be written: outside the folder, or in a folder it lacks.
  bool write(const std::string& relative, std::string_view text) {
    if (relative.empty() || relative.front() == '/' || relative.find("..") != std::string::npos ||
        relative.find('\\') != std::string::npos || relative.find('\0') != std::string::npos)
      return false;
    const std::filesystem::path full = root_ / relative;
    std::error_code ec;
    if (!std::filesystem::is_directory(full.parent_path(), ec) ||
        std::filesystem::is_directory(full, ec))
      return false;
    std::ofstream(full, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
    written_.push_back(relative);
    return true;
  }

  // Puts every file written since the last call back as the assets have it.
  void restore() {
    for (const std::string& relative : written_) {
      auto original = originals_.find(relative);
      if (original == originals_.end()) {
        std::error_code ec;
        std::filesystem::remove(root_ / relative, ec);
      } else {
        std::ofstream(root_ / relative, std::ios::binary) << original->second;
      }
    }
    written_.clear();
  }

 private:
  std::filesystem::path root_;
  std::map<std::string, std::string> originals_;
  std::vector<std::string> written_;
};

Sandbox& sandbox() {
  static Sandbox s;
  return s;
}

void registerEverything() {
  engine::registerUiComponents();
  engine::registerRenderComponents();
  engine::registerAudioComponents();
  engine::registerPhysicsComponents();
  engine::registerAnimationComponents();
  registerGameComponents();
  registerLabComponents();
}

[[noreturn]] void finding(const char* what) {
  std::fprintf(stderr, "ragflip fuzz: FINDING: %s\n", what);
  std::fflush(stderr);
  std::abort();
}

}  // namespace

const std::filesystem::path& sandboxAssets() { return sandbox().root(); }

void refuseOnlyWithContentError(const std::function<void()>& check) {
  try {
    check();
  } catch (const ContentError& e) {
    // The refusal bad content is owed; shown on request, to see how far a seed gets.
    static const bool verbose = std::getenv("RAGFLIP_FUZZ_VERBOSE") != nullptr;
    if (verbose) std::fprintf(stderr, "refused: %s\n", e.what());
  } catch (const nlohmann::ordered_json::out_of_range& e) {
    // A number beyond what a double holds escapes the JSON reader as this exception, in every
    // loader at once. Until the loaders refuse it, a long run may look past it.
    static const bool ignore = std::getenv("RAGFLIP_FUZZ_IGNORE_NUMBER_OVERFLOW") != nullptr;
    if (!(ignore && e.id == 406)) {
      const std::string what = std::string("an exception other than ContentError: ") + e.what();
      finding(what.c_str());
    }
  } catch (const std::exception& e) {
    const std::string what =
        std::string("an exception other than ContentError: ") + typeid(e).name() + ": " + e.what();
    finding(what.c_str());
  } catch (...) {
    finding("an exception that is not a std::exception");
  }
}

void loadContent(const uint8_t* data, size_t size, const std::string& primary,
                 const std::function<void(engine::WorldImpl&)>& load) {
  Sandbox& box = sandbox();
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  for (const InputFile& f : splitInput(input, primary)) box.write(f.path, f.text);

  // As a fresh process starts: nothing cached, nothing left in the game's statics.
  resetStaticState();
  {
    engine::RuntimeScope scope;
    registerEverything();
    engine::setAssetsDir(box.root());
    engine::WorldImpl world;
    engine::setActiveWorld(&world);
    refuseOnlyWithContentError([&] {
      load(world);
      world.clearScene();
    });
    world.clearScene();
    engine::setActiveWorld(nullptr);
  }
  resetStaticState();
  box.restore();
}

}  // namespace rf::fuzz
