#pragma once
// The beep of a window host: a short square wave through SDL's audio, on the program's thread,
// which alone knows the clock a beep is timed by. The audio subsystem comes up for a beep and
// goes down once the beep has played: an open device, paused or not, keeps SDL's audio thread
// waking for every buffer, and the subsystem alone may run a device-watching thread.

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "base/tick_clock.h"

class Speaker {
  public:
    explicit Speaker(TickClock& clock);
    ~Speaker() { Silence(); }
    Speaker(const Speaker&) = delete;
    Speaker& operator=(const Speaker&) = delete;

    // Without audio the beep is silent; the program does not depend on it. A burst of beeps
    // queues at most a few; the rest would only play long after the fact.
    void Beep();
    // Brings the audio down once every queued beep has played.
    void SilenceWhenPlayed();
    void Silence();

    static bool Running() { return SDL_WasInit(SDL_INIT_AUDIO) != 0; }

  private:
    bool Open();
    bool OpenDevice();

    TickClock& clock_;
    std::vector<int16_t> samples_;
    SDL_AudioDeviceID device_ = 0;
    bool unavailable_ = false;
    int64_t playedAt_ = 0;  // when the last queued beep has played, in clock microseconds
};
