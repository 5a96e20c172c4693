#include "host/sdl_speaker.h"

#include <alsa/error.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace {

constexpr int kSampleRate = 44100;
constexpr int kBeepFrequency = 777;
constexpr int kBeepSamples = kSampleRate / 10;  // about 100 ms
constexpr int16_t kBeepAmplitude = 6000;
constexpr int kDeviceSamples = 1024;
constexpr int64_t kBeepMicroseconds = int64_t{kBeepSamples} * 1'000'000 / kSampleRate;
constexpr int kMostQueuedBeeps = 3;
// After the queue has run dry the device still plays its own buffer (23 ms), and it may have
// started late: the audio stays up this long past the last beep's end.
constexpr int64_t kBeepTailMicroseconds = 100'000;

std::vector<int16_t> BeepSamples() {
    std::vector<int16_t> samples(kBeepSamples);
    for (int i = 0; i < kBeepSamples; ++i) {
        bool high = (static_cast<int64_t>(i) * kBeepFrequency * 2 / kSampleRate) % 2 == 0;
        samples[static_cast<size_t>(i)] = high ? kBeepAmplitude : -kBeepAmplitude;
    }
    return samples;
}

// ALSA writes every step of a failed search for a device to stderr, eight lines of its own
// at the first beep on a machine without sound. SDL hands the failure back, and the speaker
// says it once, in a line of the program's.
void IgnoreAlsaReport(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

Speaker::Speaker(TickClock& clock) : clock_(clock), samples_(BeepSamples()) {}

void Speaker::Beep() {
    const int64_t now = clock_.Microseconds();
    const int64_t queuedUntil = std::max(playedAt_, now);
    if (queuedUntil - now >= kMostQueuedBeeps * kBeepMicroseconds || !Open()) {
        return;
    }
    const auto bytes = static_cast<Uint32>(samples_.size() * sizeof(int16_t));
    if (SDL_QueueAudio(device_, samples_.data(), bytes) == 0) {
        playedAt_ = queuedUntil + kBeepMicroseconds;
    }
}

void Speaker::SilenceWhenPlayed() {
    if (device_ != 0 && clock_.Microseconds() >= playedAt_ + kBeepTailMicroseconds) {
        Silence();
    }
}

void Speaker::Silence() {
    if (device_ != 0) {
        SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        device_ = 0;
    }
}

// A machine without a sound device is told so once, and not asked again at every beep.
bool Speaker::Open() {
    if (device_ != 0 || unavailable_) {
        return device_ != 0;
    }
    if (!OpenDevice()) {
        unavailable_ = true;
        std::fprintf(stderr, "%s: no sound (%s); the beep is silent\n",
                     program_invocation_short_name, SDL_GetError());
        return false;
    }
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

// Through the audio driver SDL_AUDIODRIVER names, or else the first one SDL can start.
bool Speaker::OpenDevice() {
    snd_lib_error_set_handler(IgnoreAlsaReport);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = kSampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = kDeviceSamples;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (device_ == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);  // which leaves SDL's reason for the failure
        return false;
    }
    return true;
}
