#pragma once
// Screenshots: an indexed picture written as an RGB PNG, one pixel per device pixel.

#include <string>

#include "display/gfx/surface.h"

enum class PngWritten { Ok, Failed };

PngWritten WritePng(const std::string& path, const Surface& picture, const Palette& palette);
