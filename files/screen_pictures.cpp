/*
 * Encodes the shown surface as PNG before drawing anything, then saves the drawing state and menu
 * strip so that the messages leave no trace. The file's number comes from reading the directory.
 * Names are built and parsed with the same prefix, extension and digit limits, so pictures written
 * earlier are found again.
 */
#include "files/screen_pictures.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <system_error>

#include "base/dos_names.h"
#include "base/safe_file.h"
#include "files/disk_files.h"
#include "frame/screen/screen.h"
#include "gfx/png_image.h"
#include "settings/boxes/boxes.h"

namespace {

constexpr std::string_view kPrefix = "ql785-";
constexpr std::string_view kExtension = ".png";
constexpr size_t kLeastDigits = 4;
constexpr size_t kMostDigits = 9;  // the number stays within an int
// Long enough to read the name on the prompt line.
constexpr float kMessageSeconds = 1.5f;
// Names taken by another program between the look at the directory and the write.
constexpr int kNameAttempts = 20;

// True for empty text too; ScreenPictureNumber checks the length first, so at least four digits
// arrive here.
bool AllDigits(std::string_view text) {
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return true;
}

void ShowOnPromptLine(Program& p, const std::string& text) {
    ClearPromptLine(p);
    SetPen(p, Pen::Normal);
    GfxDrawString(p.gfx, text.c_str());
    Delay(p.gfx, kMessageSeconds);
}

// Joined as it stands: the path text must already end in its separator.
std::string FullName(const Program& p, int number) {
    return std::string(DataPathText(p)) + ScreenPictureName(number);
}

// Writes the picture under the next free number, or shows why it could not.
void WriteNumbered(Program& p, const std::string& png) {
    // Number 1 only stands in for a name here, as the real number is not known until the directory
    // is read.
    if (!DriveReady(p, FullName(p, 1), FileUse::Write)) {
        DriveNotReadyMessage(p);
        return;
    }
    const std::filesystem::path directory = DiskPath(p, FullName(p, 1)).parent_path();
    // An empty parent means the current directory, which the iterator cannot open under an empty
    // name.
    int number = NextScreenPictureNumber(directory.empty() ? "." : directory);
    // With 12 the highest number found, this tries 13 to 32 at most; an empty picture skips
    // straight to the error message.
    for (int attempt = 0; attempt < kNameAttempts && !png.empty(); ++attempt, ++number) {
        const std::filesystem::path target = DiskPath(p, FullName(p, number));
        if (WriteFileSafely(target.string(), png, ExistingTarget::Keep).ok) {
            ShowOnPromptLine(p, " Screen Saved as " + FullName(p, number));
            return;
        }
        // Only a name that another program took meanwhile is worth another number.
        std::error_code ec;
        // The status of a link itself is asked for, so a dangling link still counts as a taken
        // name.
        if (!std::filesystem::exists(std::filesystem::symlink_status(target, ec))) {
            break;
        }
    }
    FileErrorMessage(p, FullName(p, number));
}

}  // namespace

std::string ScreenPictureName(int number) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%0*d", static_cast<int>(kLeastDigits), number);
    return std::string(kPrefix) + digits + std::string(kExtension);
}

std::optional<int> ScreenPictureNumber(std::string_view name) {
    // The length check comes first: from 14 characters on, the cuts stay in range and prefix,
    // digits and extension cannot overlap.
    if (name.size() < kPrefix.size() + kLeastDigits + kExtension.size() ||
        !EqualIgnoringCase(name.substr(0, kPrefix.size()), kPrefix) ||
        !EqualIgnoringCase(name.substr(name.size() - kExtension.size()), kExtension)) {
        return std::nullopt;
    }
    const std::string_view digits =
        name.substr(kPrefix.size(), name.size() - kPrefix.size() - kExtension.size());
    if (digits.size() > kMostDigits || !AllDigits(digits)) {
        return std::nullopt;
    }
    return std::stoi(std::string(digits));
}

int NextScreenPictureNumber(const std::filesystem::path& directory) {
    int highest = 0;
    std::error_code ec;
    // An error ends the loop without throwing, leaving the highest number so far. Gaps are not
    // filled: 1 and 7 give 8.
    for (std::filesystem::directory_iterator it(directory, ec), end; !ec && it != end;
         it.increment(ec)) {
        if (std::optional<int> number = ScreenPictureNumber(it->path().filename().string())) {
            highest = std::max(highest, *number);
        }
    }
    return highest + 1;
}

void WriteScreenPicture(Program& p) {
    const Surface* shown = p.gfx.Shown();
    if (shown == nullptr) {
        return;
    }
    // The picture as it is, before a message is drawn over it.
    const std::string png = PngImageOf(*shown, p.gfx.palette);
    GfxStateBuffer state;
    GfxSaveState(p.gfx, state);
    SaveArea(p, kMenuStrip);
    WriteNumbered(p, png);
    // Undone in reverse order, so the drawing state is put back last.
    RestoreArea(p, kMenuStrip);
    GfxRestoreState(p.gfx, state);
}
