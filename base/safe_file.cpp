#include "base/safe_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>  // renameat2
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "base/temporary_names.h"

namespace {

// Temporary names tried before giving up: another process may hold a name that looked free.
constexpr int kTemporaryNameAttempts = 100;

std::string Reason(int error) {
    return std::strerror(error);
}

std::string NotRegularReason(const struct stat& st) {
    return S_ISDIR(st.st_mode) ? "it is a directory" : "it is not a regular file";
}

// The file a path names, its symbolic links followed; false (errno says why) when it cannot be
// resolved.
bool FollowLinks(const std::string& path, std::string& resolved) {
    // Given a null buffer, realpath allocates the result, which has to be freed here once it is
    // copied.
    char* real = ::realpath(path.c_str(), nullptr);
    if (real == nullptr) {
        return false;
    }
    resolved = real;
    std::free(real);
    return true;
}

// Whether the user may replace the file at `path` (none there counts as yes). A file the user
// may not write is not replaced either: the rename of a temporary file over it would pass its
// protection by, which opening it for writing never does.
bool MayReplace(const std::string& path, int& error) {
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0 || errno == ENOENT) {
        return true;
    }
    error = errno;
    return false;
}

std::string TemporaryName(const std::filesystem::path& target) {
    static unsigned counter = 0;
    const std::string name = TemporaryNameOf(target.filename().string(), ::getpid(), counter++);
    return (target.parent_path() / name).string();
}

// Makes a rename in the directory last through a power cut: until the directory itself is on the
// disk, the new name may be lost although the file's contents are not. A file system that cannot
// sync a directory (EINVAL) keeps it in its own way.
bool SyncDirectoryOf(const std::filesystem::path& file, int& error) {
    const std::filesystem::path parent = file.parent_path();
    const int dir =
        ::open(parent.empty() ? "." : parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) {
        error = errno;
        return false;
    }
    const bool synced = ::fsync(dir) == 0 || errno == EINVAL;
    error = errno;
    const bool closed = ::close(dir) == 0;
    if (synced && !closed) {
        error = errno;
    }
    return synced && closed;
}

// Writes all of `bytes`, going on after partial writes and interrupted calls.
bool WriteAll(int fd, std::string_view bytes, int& error) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            error = errno;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

FileOutcome ReadFailed(const std::string& path, const std::string& reason) {
    return {false, "Cannot read " + path + ": " + reason, reason};
}

std::string TooLargeReason(size_t maxBytes) {
    return "it is larger than " + std::to_string(maxBytes) + " bytes";
}

// Reads to the end; a file that grew past the bound since it was looked at is refused, or read
// only up to the bound.
FileOutcome ReadAtMost(int fd, const std::string& path, size_t maxBytes, LargerFile larger,
                       std::string& bytes) {
    char buffer[65536];
    for (;;) {
        const bool startOnly = larger == LargerFile::ReadStart;
        // Stops at the bound without another read; a bound of 0 returns at once with no bytes.
        if (startOnly && bytes.size() == maxBytes) {
            return {};
        }
        // ReadStart asks only for what is still missing: with a bound of 70000, a full first read
        // of 65536 leaves 4464 for the next.
        const size_t wanted =
            startOnly ? std::min(sizeof buffer, maxBytes - bytes.size()) : sizeof buffer;
        const ssize_t got = ::read(fd, buffer, wanted);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return ReadFailed(path, Reason(errno));
        }
        if (got == 0) {
            return {};
        }
        // Can be true only under Refuse, since ReadStart never asks for more than fits. Checking
        // before the append keeps `bytes` within the bound.
        if (bytes.size() + static_cast<size_t>(got) > maxBytes) {
            return ReadFailed(path, TooLargeReason(maxBytes));
        }
        bytes.append(buffer, static_cast<size_t>(got));
    }
}

}  // namespace

SafeFile::~SafeFile() {
    Abandon();
}

FileOutcome SafeFile::Open(const std::string& path, StreamTarget streams, ExistingTarget existing) {
    Abandon();
    path_ = path;
    finalPath_ = path;
    existing_ = existing;
    struct stat st {};
    const bool exists = ::lstat(path.c_str(), &st) == 0;
    if (!exists && errno != ENOENT) {
        return Failed(Reason(errno));
    }
    if (exists && existing == ExistingTarget::Keep) {
        return Failed(Reason(EEXIST));
    }
    const bool link = exists && S_ISLNK(st.st_mode);
    if (link && ::stat(path.c_str(), &st) != 0) {
        return Failed("it is a symbolic link to nothing that can be written");
    }
    if (exists && !S_ISREG(st.st_mode)) {
        return OpenStream(st, streams);
    }
    // The rename replaces the file a link names, not the link.
    if (link && !FollowLinks(path, finalPath_)) {
        return Failed(Reason(errno));
    }
    // Told before anything is written; Commit asks again before the rename.
    int error = 0;
    if (exists && !MayReplace(finalPath_, error)) {
        return Failed(Reason(error));
    }
    return OpenTemporary(exists ? &st : nullptr);
}

FileOutcome SafeFile::OpenTemporary(const struct stat* replaced) {
    const std::filesystem::path target(finalPath_);
    if (target.filename().empty()) {
        return Failed("it names no file");
    }
    RemoveStaleTemporariesOnce(target.parent_path());
    for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
        const std::string candidate = TemporaryName(target);
        fd_ = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd_ < 0 && errno != EEXIST) {
            return Failed(Reason(errno));
        }
        if (fd_ >= 0) {
            tempPath_ = candidate;
            // A replaced file keeps its permissions.
            if (replaced != nullptr && ::fchmod(fd_, replaced->st_mode & 07777) != 0) {
                return Failed(Reason(errno));
            }
            return {};
        }
    }
    return Failed("no free temporary name beside it");
}

FileOutcome SafeFile::OpenStream(const struct stat& st, StreamTarget streams) {
    const bool stream = S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode);
    if (!stream || streams == StreamTarget::Refuse) {
        return Failed(NotRegularReason(st));
    }
    // Not blocking on a pipe that nobody reads; writes block again once it is open.
    fd_ = ::open(path_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0) {
        return Failed(errno == ENXIO ? "nothing reads from it" : Reason(errno));
    }
    if (::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK) != 0) {
        return Failed(Reason(errno));
    }
    return {};
}

FileOutcome SafeFile::Write(std::string_view bytes) {
    if (!IsOpen()) {
        return Failed("it is not open");
    }
    int error = 0;
    // After a failure the temporary file is discarded, but bytes already written to a stream
    // cannot be taken back.
    if (!WriteAll(fd_, bytes, error)) {
        return Failed(Reason(error));
    }
    return {};
}

FileOutcome SafeFile::Commit() {
    if (!IsOpen()) {
        return Failed("it is not open");
    }
    if (tempPath_.empty()) {
        const int closed = ::close(fd_);
        fd_ = -1;
        return closed == 0 ? FileOutcome{} : Failed(Reason(errno));
    }
    if (::fsync(fd_) != 0) {
        return Failed(Reason(errno));
    }
    const int closed = ::close(fd_);
    fd_ = -1;
    if (closed != 0) {
        return Failed(Reason(errno));
    }
    int error = 0;
    if (existing_ == ExistingTarget::Replace && !MayReplace(finalPath_, error)) {
        return Failed(Reason(error));
    }
    if (!MoveToTarget()) {
        return Failed(Reason(errno));
    }
    tempPath_.clear();
    if (!SyncDirectoryOf(finalPath_, error)) {
        return Failed(Reason(error));
    }
    return {};
}

bool SafeFile::MoveToTarget() {
    if (existing_ == ExistingTarget::Replace) {
        return ::rename(tempPath_.c_str(), finalPath_.c_str()) == 0;
    }
    // The check in Open is only an early answer. Here the test and the rename are one step, so a
    // target created during the writing is kept and the move fails with EEXIST.
    if (::renameat2(AT_FDCWD, tempPath_.c_str(), AT_FDCWD, finalPath_.c_str(), RENAME_NOREPLACE) ==
        0) {
        return true;
    }
    // A file system that cannot rename without replacing can still make a second name, which
    // fails where the target exists.
    if (errno != EINVAL || ::link(tempPath_.c_str(), finalPath_.c_str()) != 0) {
        return false;
    }
    ::unlink(tempPath_.c_str());
    return true;
}

// Each half runs only when it has something to release and then resets it, so a second call, or
// the destructor after a Commit, does nothing.
void SafeFile::Abandon() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!tempPath_.empty()) {
        ::unlink(tempPath_.c_str());
        tempPath_.clear();
    }
}

// Callers build the reason from errno before this body runs, so the close and unlink in Abandon
// cannot change the reported error.
FileOutcome SafeFile::Failed(const std::string& reason) {
    Abandon();
    return {false, "Cannot write " + path_ + ": " + reason, reason};
}

FileOutcome WriteFileSafely(const std::string& path, std::string_view bytes,
                            ExistingTarget existing) {
    SafeFile file;
    FileOutcome outcome = file.Open(path, StreamTarget::Refuse, existing);
    if (outcome.ok) {
        outcome = file.Write(bytes);
    }
    if (outcome.ok) {
        outcome = file.Commit();
    }
    return outcome;
}

FileRead ReadRegularFile(const std::string& path, size_t maxBytes, LargerFile larger) {
    FileRead read;
    // Opening a pipe for reading this way does not wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        read.outcome = ReadFailed(path, Reason(errno));
        return read;
    }
    struct stat st {};
    // Examines the open descriptor, not the path, so the file checked is the file read.
    if (::fstat(fd, &st) != 0) {
        read.outcome = ReadFailed(path, Reason(errno));
    } else if (!S_ISREG(st.st_mode)) {
        read.outcome = ReadFailed(path, NotRegularReason(st));
    } else if (larger == LargerFile::Refuse && static_cast<uint64_t>(st.st_size) > maxBytes) {
        read.outcome = ReadFailed(path, TooLargeReason(maxBytes));
    } else {
        read.outcome = ReadAtMost(fd, path, maxBytes, larger, read.bytes);
    }
    ::close(fd);
    // A read that failed midway may have appended some bytes; a failed outcome never comes with
    // partial contents.
    if (!read.outcome.ok) {
        read.bytes.clear();
    }
    return read;
}
