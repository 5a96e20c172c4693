/*
 * Stores, loads and lists data and settings files by name, and keeps the data path that names are
 * composed with. Store and Load hold the steps both kinds of file share; the wrappers supply just
 * the writer or reader and the name pattern. A name is composed, then passed through
 * RemoteNameError and CheckFileName, and reaches the disk function only if FullName returns it.
 * The path lies blank-padded in r.p.frame.dataPath, so a change by SetDataPath applies to the
 * commands after it.
 */
#include "remote/commands/file_commands.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "files/data_files.h"
#include "files/directory_list.h"
#include "files/disk_files.h"
#include "files/file_names.h"
#include "gfx/gfx_files.h"
#include "remote/commands/command_arguments.h"
#include "remote/commands/remote_names.h"
#include "settings/settings_files.h"

namespace {

// The full name of the command's first parameter, composed and probed as a typed name is and
// kept beneath its drive's directory; nothing with the command failed when it cannot be used.
std::optional<std::string> FullName(Request& r, const char* pattern, FileUse use) {
    const auto name = QuotedTextOf(r, 0, kTypedNameLength);
    if (!name) {
        return std::nullopt;
    }
    const ComposedName composed =
        ComposeFileName(*name, pattern, DataPathText(r.p), NameSource::Typed);
    // A name that does not fit skips the remote test and is left to CheckFileName. For one that
    // fits, the remote test comes first, so a name refused there never gets as far as
    // CheckFileName.
    if (composed.fits) {
        // Each use other than Read is judged as a write.
        const RemoteUse remoteUse = use == FileUse::Read ? RemoteUse::Read : RemoteUse::Write;
        if (const auto wrong = RemoteNameError(r.p, composed.full, remoteUse)) {
            r.Fail(ScpiCode::FileNameError, *wrong);
            return std::nullopt;
        }
    }
    switch (CheckFileName(r.p, composed, use)) {
        case NameCheck::DoesNotFit:
            r.Fail(ScpiCode::FileNameError, "File Error in " + composed.full);
            return std::nullopt;
        case NameCheck::DriveNotReady:
            r.Fail(ScpiCode::MassStorageError, "Drive Not Ready Error");
            return std::nullopt;
        case NameCheck::Usable:
            break;
    }
    return composed.full;
}

// The comment of parameter 2, blank-padded as the prompt line's entry leaves it.
std::optional<Comment> CommentOf(Request& r) {
    Comment comment;
    comment.fill(' ');
    // A comment left out is no error and gives all blanks; an empty optional is kept for a comment
    // that was refused.
    if (r.command.parameters.size() < 2) {
        return comment;
    }
    const auto text = QuotedTextOf(r, 1, kCommentLength);
    if (!text) {
        return std::nullopt;
    }
    // std::copy has no limit of its own and relies on the length check above. A shorter text
    // leaves the blanks behind it in place.
    std::copy(text->begin(), text->end(), comment.begin());
    return comment;
}

// A file that is not there is told apart from one that cannot be read.
void LoadFailed(Request& r, const std::string& fullName) {
    // With an error code, exists does not throw but returns false when the file's state cannot be
    // determined, so that case is reported as not found too.
    std::error_code ec;
    if (!std::filesystem::exists(DiskPath(r.p, fullName), ec)) {
        r.Fail(ScpiCode::FileNameNotFound, fullName);
    } else {
        r.Fail(ScpiCode::MassStorageError, "File Error in " + fullName);
    }
}

// Write is a template argument, so data and settings files go through the same checks. It returns
// false when the file could not be written.
template <bool (*Write)(Program&, const std::string&, const Comment&)>
Handled Store(Request& r, const char* pattern) {
    if (!ParameterCount(r, 1, 2)) {
        return Handled::Done;
    }
    // The comment is read before the name, so a bad one ends the command before the name is
    // composed or checked.
    const auto comment = CommentOf(r);
    const auto fullName = comment ? FullName(r, pattern, FileUse::Write) : std::nullopt;
    if (fullName && !Write(r.p, *fullName, *comment)) {
        r.Fail(ScpiCode::MassStorageError, "File Error in " + *fullName);
    }
    return Handled::Done;
}

template <bool (*Read)(Program&, const std::string&)>
Handled Load(Request& r, const char* pattern) {
    if (!ParameterCount(r, 1, 1)) {
        return Handled::Done;
    }
    const auto fullName = FullName(r, pattern, FileUse::Read);
    // Whether the file exists is asked only after Read has failed, to choose the error.
    if (fullName && !Read(r.p, *fullName)) {
        LoadFailed(r, *fullName);
    }
    return Handled::Done;
}

}  // namespace

Handled StoreData(Request& r) {
    return Store<WriteDataFile>(r, kDataPattern);
}

Handled LoadData(Request& r) {
    return Load<ReadDataFile>(r, kDataPattern);
}

Handled StoreSettings(Request& r) {
    return Store<WriteSettingsFile>(r, kSettingsPattern);
}

Handled LoadSettings(Request& r) {
    return Load<ReadSettingsFile>(r, kSettingsPattern);
}

Handled Catalog(Request& r) {
    if (!ParameterCount(r, 0, 1)) {
        return Handled::Done;
    }
    // Without a parameter the data files are listed.
    const char* pattern = kDataPattern;
    if (r.command.parameters.size() == 1) {
        const auto kind = WordChoice(r, 0, {"DATA", "SETTings"});
        if (!kind) {
            return Handled::Done;
        }
        pattern = *kind == 0 ? kDataPattern : kSettingsPattern;
    }
    // SetDataPath tests a path when it is set, and the path in force is tested again here before
    // each listing.
    if (const auto wrong = RemoteNameError(r.p, DataPathText(r.p), RemoteUse::DataPath)) {
        r.Fail(ScpiCode::FileNameError, *wrong);
        return Handled::Done;
    }
    const std::string listed = DirectoryPattern(DataPathText(r.p), pattern);
    if (!DriveReady(r.p, listed, FileUse::Read)) {
        r.Fail(ScpiCode::MassStorageError, "Drive Not Ready Error");
        return Handled::Done;
    }
    // The vector starts at full size because GfxListFiles fills elements that must already exist;
    // it is then cut to the number returned.
    std::vector<FoundFile> files(kMaxListedFiles);
    files.resize(static_cast<size_t>(GfxListFiles(r.p.frame.drives, listed.c_str(), files)));
    std::string line;
    for (const FoundFile& file : files) {
        line += (line.empty() ? "" : ",") + QuotedString(file.diskName);
    }
    // When no file is found the answer is an empty line, not an error.
    r.Answer(line);
    return Handled::Done;
}

Handled SetDataPath(Request& r) {
    if (!ParameterCount(r, 1, 1)) {
        return Handled::Done;
    }
    const auto path = QuotedTextOf(r, 0, kDataPathLength);
    if (!path) {
        return Handled::Done;
    }
    if (const auto wrong = RemoteNameError(r.p, Trimmed(*path), RemoteUse::DataPath)) {
        r.Fail(ScpiCode::FileNameError, *wrong);
        return Handled::Done;
    }
    // All checks lie before this line, so a refused path leaves the old one in force. The fill
    // must precede the copy, or the tail of a longer old path would stay behind a shorter new one.
    r.p.frame.dataPath.fill(' ');
    std::copy(path->begin(), path->end(), r.p.frame.dataPath.begin());
    return Handled::Done;
}

Handled DataPath(Request& r) {
    r.Answer(QuotedString(DataPathText(r.p)));
    return Handled::Done;
}
