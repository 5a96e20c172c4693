#pragma once
// The three calls of the NI-488 GPIB driver the program uses, and a backend that loads a GPIB
// library at run time, so the program builds and runs without one when no board is used.

#include <array>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "link/transport/transport.h"

// Status word bits.
constexpr int kNiError = 0x8000;     // ERR: the call failed
constexpr int kNiTimeout = 0x4000;   // TIMO
constexpr int kNiEnd = 0x2000;       // END: the talker ended its message
constexpr int kNiComplete = 0x0100;  // CMPL

struct NiReadResult {
    int status;
    int count;  // bytes stored
};

class Ni488 {
  public:
    virtual ~Ni488() = default;
    // ibfind: the descriptor of the device configured under `name`, negative when there is none.
    virtual int Find(const std::string& name) = 0;
    // ibwrt: sends the bytes to the device; the status word.
    virtual int Write(int device, std::string_view bytes) = 0;
    // ibrd: stores up to buffer.size() received bytes at the start of the buffer.
    virtual NiReadResult Read(int device, std::span<char> buffer) = 0;
};

// Library names in the order they are tried: the Linux GPIB package, then the vendor's own.
constexpr std::array<const char*, 3> kNi488Libraries{"libgpib.so.0", "libni4882.so", "libni488.so"};

// The first of `libraries` that loads and offers ibfind, ibwrt and ibrd. When none does, the
// failure says so and names the libraries tried.
OpenResult<Ni488> LoadNi488(std::span<const char* const> libraries = kNi488Libraries);
