// A wave file played in a loop while an alarm waits for the user, and the
// silence after it. Tests replace the player; a machine without an audio
// device stays silent.
#pragma once

#include <functional>
#include <string>

// Starts playing the wave file in an endless loop (a sound that is playing
// stops first); an empty path or a file that cannot be played gives silence.
void PlaySoundLoop(const std::string& path);
// Stops the sound that PlaySoundLoop started; nothing happens when none plays.
void StopSound();

// Replaces the player (tests); with both empty the real player is used again.
struct SoundHooks {
    std::function<void(const std::string& path)> play;
    std::function<void()> stop;
};
void SetSoundHooks(SoundHooks hooks);
