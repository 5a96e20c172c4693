/*
 * Turns a typed or listed name into a full name that a command can use, and holds the messages
 * shared by the file commands. Both entry functions compose the name with the pattern and the data
 * path, then pass it to Probed, which checks it, shows the message for a refusal and sets the
 * cancel flag. CheckFileName and DriveReady only answer and show nothing, so a caller can probe
 * without drawing.
 */
#include "files/disk_files.h"

#include <unistd.h>

#include <array>

#include "display/field/text_field.h"
#include "frame/dialogs/dialogs.h"
#include "frame/screen/screen.h"

namespace {

std::optional<std::string> Probed(Program& p, const ComposedName& name, FileUse use) {
    switch (CheckFileName(p, name, use)) {
        case NameCheck::DoesNotFit:
            FileErrorMessage(p, name.full);
            break;
        case NameCheck::DriveNotReady:
            DriveNotReadyMessage(p);
            break;
        case NameCheck::Usable:
            return name.full;
    }
    // Both refusals leave the switch and arrive here, so an empty result comes with the cancel
    // flag set.
    p.cancel = true;
    return std::nullopt;
}

}  // namespace

std::optional<std::string> FileNameEntry(Program& p, const char* pattern, FileUse use) {
    ClearPromptLine(p);
    GfxDrawString(p.gfx, "Filename: ");
    std::array<char, kTypedNameLength> typed;
    TextField(p, typed);
    if (p.cancel) {
        return std::nullopt;
    }
    const std::string_view name(typed.data(), typed.size());
    return Probed(p, ComposeFileName(name, pattern, DataPathText(p), NameSource::Typed), use);
}

std::optional<std::string> FileNameFromList(Program& p, std::string_view diskName,
                                            const char* pattern) {
    // Clears a flag left by an earlier command, so that afterwards it tells only whether this name
    // was refused.
    p.cancel = false;
    return Probed(p, ComposeFileName(diskName, pattern, DataPathText(p), NameSource::Listed),
                  FileUse::Read);
}

NameCheck CheckFileName(const Program& p, const ComposedName& name, FileUse use) {
    if (!name.fits) {
        return NameCheck::DoesNotFit;
    }
    return DriveReady(p, name.full, use) ? NameCheck::Usable : NameCheck::DriveNotReady;
}

// Only the directory is probed. A missing file in a readable directory passes here and shows up
// when it is read.
bool DriveReady(const Program& p, std::string_view fullName, FileUse use) {
    std::filesystem::path directory = DiskPath(p, fullName).parent_path();
    // A bare file name has an empty parent path, which is_directory would reject; it means the
    // current directory.
    if (directory.empty()) {
        directory = ".";
    }
    std::error_code ec;
    // X_OK is needed for both uses, since without search permission no file inside the directory
    // can be reached by name.
    const int access = use == FileUse::Read ? R_OK | X_OK : W_OK | X_OK;
    return std::filesystem::is_directory(directory, ec) && ::access(directory.c_str(), access) == 0;
}

void FileErrorMessage(Program& p, std::string_view fullName) {
    ClearPromptLine(p);
    Beep(p.host);
    SetPen(p, Pen::Highlight);
    const std::string line = " File Error in " + std::string(fullName);
    GfxDrawString(p.gfx, line.c_str());
    MessageBox(p, "");
    SetPen(p, Pen::Normal);
}

void ShowFileComment(Program& p, const Comment& comment) {
    DrawFileComment(p, comment);
    MessageBox(p, "");
}

void DrawFileComment(Program& p, const Comment& comment) {
    ClearPromptLine(p);
    // The 60th character gives way to a terminator.
    const std::string shown(comment.data(), kCommentLength - 1);
    GfxDrawString(p.gfx, shown.c_str());
}

void DriveNotReadyMessage(Program& p) {
    MessageBox(p, " Drive Not Ready Error ");
}

std::filesystem::path DiskPath(const Program& p, std::string_view fullName) {
    return DiskPathOf(p.frame.drives, fullName);
}

std::string_view DataPathText(const Program& p) {
    return Trimmed(std::string_view(p.frame.dataPath.data(), p.frame.dataPath.size()));
}
