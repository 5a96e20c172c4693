#pragma once
// Files written so that a failure never costs what was there before, and read with a bound.
//
// A SafeFile writes to a temporary file beside its target and renames it over the target only
// once every write, the flush to the disk and the close have succeeded; until then, and after
// any failure, the target is exactly as it was. After the rename the directory is synced, so a
// completed file survives a power cut (should that sync fail, the new file is in place and the
// failure is reported all the same). The only paths it ever removes are its own temporary file
// and, before the first one it makes in a directory, the temporary files that processes no
// longer running left there (base/temporary_names.h). A file at the target that the user may not
// write is refused ("Permission denied"), at the open and again right before the rename, as the
// rename alone would replace it. A target that exists and is not a regular file is refused, or, for
// a stream that keeps no content (a pipe, a terminal, /dev/null), may be written directly. A
// symbolic link is followed: the file it names is replaced and the link stays.

#include <sys/stat.h>

#include <cstddef>
#include <string>
#include <string_view>

struct FileOutcome {
    bool ok = true;
    std::string message;  // what went wrong, naming the path; empty when ok
    std::string reason;   // the same without the path, for callers with their own wording
};

// What a SafeFile does with a target that is a pipe or a character device.
enum class StreamTarget { Refuse, WriteThrough };

// What a SafeFile does with a file already at its target: replace it, or keep it and fail (with
// the reason "File exists"), also when the file appears only while the new one is written.
enum class ExistingTarget { Replace, Keep };

class SafeFile {
  public:
    SafeFile() = default;
    SafeFile(const SafeFile&) = delete;
    SafeFile& operator=(const SafeFile&) = delete;
    // Abandons an output that was not committed: its temporary file is removed.
    ~SafeFile();

    FileOutcome Open(const std::string& path, StreamTarget streams = StreamTarget::Refuse,
                     ExistingTarget existing = ExistingTarget::Replace);
    // Every byte is written or the outcome says why not; the file stays open for Commit to fail.
    FileOutcome Write(std::string_view bytes);
    // Flushes, closes and renames the temporary file over the target, then syncs the directory.
    FileOutcome Commit();
    // Removes the temporary file and leaves the target as it was.
    void Abandon();

    bool IsOpen() const { return fd_ >= 0; }

  private:
    // A new file under a temporary name beside the target; `replaced` is the target's status
    // when it exists.
    FileOutcome OpenTemporary(const struct stat* replaced);
    // A target that exists and is not a regular file.
    FileOutcome OpenStream(const struct stat& st, StreamTarget streams);
    FileOutcome Failed(const std::string& reason);
    // Renames the temporary file to the target, over it or only where there is none.
    bool MoveToTarget();

    std::string path_;       // as given, for messages
    std::string finalPath_;  // the file renamed over: the path with its links followed
    std::string tempPath_;   // empty while writing a stream directly
    int fd_ = -1;
    ExistingTarget existing_ = ExistingTarget::Replace;
};

// The whole of `bytes` as the new contents of `path`, through a SafeFile.
FileOutcome WriteFileSafely(const std::string& path, std::string_view bytes,
                            ExistingTarget existing = ExistingTarget::Replace);

struct FileRead {
    FileOutcome outcome;
    std::string bytes;
};

// What a read does with a file larger than its bound: refuse it, or read its first bytes (a
// record of a fixed size whose tail is of no interest).
enum class LargerFile { Refuse, ReadStart };

// The contents of a regular file of at most `maxBytes`. A larger file is refused without
// reading it (or only its first `maxBytes` are read), and so is anything that is not a regular
// file (a directory, a pipe, a device), so a read never blocks on a pipe nor runs on through an
// endless device.
FileRead ReadRegularFile(const std::string& path, size_t maxBytes,
                         LargerFile larger = LargerFile::Refuse);
