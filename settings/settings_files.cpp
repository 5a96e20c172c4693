#include "settings/settings_files.h"

#include "base/safe_file.h"
#include "display/field/text_field.h"
#include "files/directory_list.h"
#include "files/disk_files.h"
#include "files/settings_file.h"
#include "frame/screen/screen.h"
#include "settings/settings_exchange.h"

void SaveSettingsFile(Program& p) {
    const auto fullName = FileNameEntry(p, kSettingsPattern, FileUse::Write);
    if (!fullName) {
        return;
    }
    // The file is made before the comment is asked for, so a name that cannot be written to is
    // told about first; the old file of that name stays until the new one is complete.
    SafeFile file;
    if (!file.Open(DiskPath(p, *fullName).string()).ok) {
        FileErrorMessage(p, *fullName);
        return;
    }
    ClearPromptLine(p);
    GfxDrawString(p.gfx, " Enter Comments: ");
    Comment comment;
    TextField(p, comment);  // what was typed is the comment also when Esc ended the entry
    const std::string bytes = EncodeSettingsFile({comment, p.settings, p.macros});
    if (!file.Write(bytes).ok || !file.Commit().ok) {
        FileErrorMessage(p, *fullName);
    }
}

void GetSettingsFile(Program& p) {
    if (const auto fullName = FileNameEntry(p, kSettingsPattern, FileUse::Read)) {
        LoadSettingsFile(p, *fullName);
    }
}

void ListSettingsFiles(Program& p) {
    DirectoryList(p, kSettingsPattern, LoadSettingsFile);
}

namespace {

// The file's settings and macros taken and sent to the counter; its comment, or nothing when
// the file could not be read and nothing changed.
std::optional<Comment> TakeSettingsFile(Program& p, const std::string& fullName) {
    const FileRead read =
        ReadRegularFile(DiskPath(p, fullName).string(), kSettingsFileSize, LargerFile::ReadStart);
    const auto contents = read.outcome.ok ? DecodeSettingsFile(read.bytes) : std::nullopt;
    if (!contents) {
        return std::nullopt;
    }
    const InstrumentSettings before = p.settings;
    p.settings = contents->settings;
    KeepHeldSettings(p, before, p.settings);
    p.macros = contents->macros;
    SendAllSettings(p);
    // The points shown and scanned follow what the counter confirmed, as after a setup edit.
    AdoptScanPoints(p);
    return contents->comment;
}

}  // namespace

void LoadSettingsFile(Program& p, const std::string& fullName) {
    if (const auto comment = TakeSettingsFile(p, fullName)) {
        ShowFileComment(p, *comment);
    } else {
        FileErrorMessage(p, fullName);
    }
}

bool ReadSettingsFile(Program& p, const std::string& fullName) {
    const auto comment = TakeSettingsFile(p, fullName);
    if (comment) {
        DrawFileComment(p, *comment);
    }
    return comment.has_value();
}

bool WriteSettingsFile(Program& p, const std::string& fullName, const Comment& comment) {
    const std::string bytes = EncodeSettingsFile({comment, p.settings, p.macros});
    return WriteFileSafely(DiskPath(p, fullName).string(), bytes).ok;
}
