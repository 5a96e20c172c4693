/*
 * An encoding that comes back empty counts as the failure: it becomes a failed outcome before
 * anything touches the file.
 */
#include "host/png_writer.h"

#include "gfx/png_image.h"

FileOutcome WritePng(const std::string& path, const Surface& picture, const Palette& palette) {
    const std::string bytes = PngImageOf(picture, palette);
    if (bytes.empty()) {
        const std::string reason = "the picture cannot be encoded as PNG";
        return {false, "Cannot write " + path + ": " + reason, reason};
    }
    return WriteFileSafely(path, bytes);
}
