#pragma once
// The data side of sound: the AudioSource type, the clip table and where the clips' WAV files
// are. The sound itself comes from the installed AudioBackend (audio_backend.h).

#include <filesystem>

#include "platform/audio.h"

namespace rf::engine {

// Registers AudioSource and the resolver of clips (sounds/clips.json: a malformed entry throws
// ContentError naming file, place and reason; an unknown name resolves to nullptr).
void registerAudioComponents();

// The folder the build synthesizes the WAV files into; until set, the assets' sounds/ folder.
void setGeneratedSoundsDir(std::filesystem::path dir);
std::filesystem::path clipPath(const AudioClip& clip);

}  // namespace rf::engine
