#pragma once
// Pop-up box bookkeeping: the stack of saved screen areas (four slots in one 40,000-byte
// buffer) and the current highlight rectangle that option lists open from.

#include <array>
#include <cstdint>

#include "gfx/gfx_types.h"

constexpr int kSaveSlots = 4;
constexpr int32_t kSaveBufferSize = 40000;

struct SaveStack {
    int16_t nextSlot = 1;                         // 1..5
    std::array<int32_t, kSaveSlots + 1> start{};  // byte position from 1, per slot (index 1..4)
    std::array<int32_t, kSaveSlots + 1> size{};   // 0: the area was not saved, redraw on restore
    int32_t nextByte = 1;
    int16_t unsavedAbove = 0;  // areas opened past the fourth slot, restored by redrawing
    std::array<uint8_t, kSaveBufferSize> buffer{};
};

struct BoxState {
    SaveStack stack;
    GfxRect highlight;
};
