#pragma once
// Little-endian fields of the program's binary records (settings and data files): 16- and 32-bit
// signed integers, IEEE-754 single-precision reals, and flags (one byte 1 or 0 followed by a byte
// that stays 0). Each field is put at or got from its byte offset; an offset whose field does
// not lie wholly inside the bytes throws std::out_of_range.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>

namespace byte_codec_detail {

inline void CheckRange(size_t size, size_t offset, size_t width) {
    if (offset > size || width > size - offset) {
        throw std::out_of_range("record field outside its bytes");
    }
}

inline void PutUnsigned(std::span<uint8_t> bytes, size_t offset, uint32_t v, size_t width) {
    CheckRange(bytes.size(), offset, width);
    for (size_t i = 0; i < width; ++i) {
        bytes[offset + i] = static_cast<uint8_t>(v >> (8 * i));
    }
}

inline uint32_t GetUnsigned(std::span<const uint8_t> bytes, size_t offset, size_t width) {
    CheckRange(bytes.size(), offset, width);
    uint32_t v = 0;
    for (size_t i = 0; i < width; ++i) {
        v |= static_cast<uint32_t>(bytes[offset + i]) << (8 * i);
    }
    return v;
}

}  // namespace byte_codec_detail

inline void PutInt16(std::span<uint8_t> bytes, size_t offset, int16_t v) {
    byte_codec_detail::PutUnsigned(bytes, offset, static_cast<uint16_t>(v), 2);
}
inline void PutInt32(std::span<uint8_t> bytes, size_t offset, int32_t v) {
    byte_codec_detail::PutUnsigned(bytes, offset, static_cast<uint32_t>(v), 4);
}
inline void PutFloat(std::span<uint8_t> bytes, size_t offset, float v) {
    byte_codec_detail::PutUnsigned(bytes, offset, std::bit_cast<uint32_t>(v), 4);
}
inline void PutFlag(std::span<uint8_t> bytes, size_t offset, bool set) {
    byte_codec_detail::PutUnsigned(bytes, offset, set ? 1 : 0, 2);
}

inline int16_t GetInt16(std::span<const uint8_t> bytes, size_t offset) {
    return static_cast<int16_t>(byte_codec_detail::GetUnsigned(bytes, offset, 2));
}
inline int32_t GetInt32(std::span<const uint8_t> bytes, size_t offset) {
    return static_cast<int32_t>(byte_codec_detail::GetUnsigned(bytes, offset, 4));
}
inline float GetFloat(std::span<const uint8_t> bytes, size_t offset) {
    return std::bit_cast<float>(byte_codec_detail::GetUnsigned(bytes, offset, 4));
}
// Any non-zero first byte counts as set; the second byte is not looked at.
inline bool GetFlag(std::span<const uint8_t> bytes, size_t offset) {
    byte_codec_detail::CheckRange(bytes.size(), offset, 2);
    return bytes[offset] != 0;
}

// The same operations chosen by the field's type, for codecs that walk a record's fields once
// for both directions: int16_t, int32_t, float and bool (a flag).
inline void PutField(std::span<uint8_t> b, size_t offset, int16_t v) {
    PutInt16(b, offset, v);
}
inline void PutField(std::span<uint8_t> b, size_t offset, int32_t v) {
    PutInt32(b, offset, v);
}
inline void PutField(std::span<uint8_t> b, size_t offset, float v) {
    PutFloat(b, offset, v);
}
inline void PutField(std::span<uint8_t> b, size_t offset, bool v) {
    PutFlag(b, offset, v);
}
inline void GetField(std::span<const uint8_t> b, size_t offset, int16_t& v) {
    v = GetInt16(b, offset);
}
inline void GetField(std::span<const uint8_t> b, size_t offset, int32_t& v) {
    v = GetInt32(b, offset);
}
inline void GetField(std::span<const uint8_t> b, size_t offset, float& v) {
    v = GetFloat(b, offset);
}
inline void GetField(std::span<const uint8_t> b, size_t offset, bool& v) {
    v = GetFlag(b, offset);
}
