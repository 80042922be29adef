#pragma once

namespace engine {

// Registers the audio components under their class names for JSON documents: AudioSource.
void RegisterAudioComponents();

}  // namespace engine
