#pragma once
// The names of files a client gives, which are never trusted. A full name, composed as the
// file layer composes it (trimmed, its extension put on, the data path before it), is used only
// when it stays beneath the directory its drive stands for (the one the drive letter is mapped
// to, or the current directory): no ".." among its parts, no path from the root, and no
// symbolic link on the way that leads out of that directory. A file to read or to replace must
// be a regular file, so that no device or pipe is opened for a client.
//
// The Disk menu asks none of this: a user at the keys may name any path.

#include <optional>
#include <string>
#include <string_view>

#include "frame/state/program.h"

enum class RemoteUse {
    Read,      // a file that is read
    Write,     // a file that is written (or replaced)
    DataPath,  // the name is a data path (a plain prefix of names): the directory its names
               // lie in is listed, or names are put after it
};

// What is wrong with the full name for a client, or nothing.
std::optional<std::string> RemoteNameError(const Program& p, std::string_view fullName,
                                           RemoteUse use);
