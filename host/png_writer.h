#pragma once
// Screenshots: an indexed picture written as an RGB PNG, one pixel per device pixel.

#include <string>

#include "base/safe_file.h"
#include "gfx/surface.h"

// The picture is encoded in memory and written through a SafeFile: a failure leaves whatever
// was at `path` as it was, and a path that is not a regular file is refused.
FileOutcome WritePng(const std::string& path, const Surface& picture, const Palette& palette);
