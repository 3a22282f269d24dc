// Owner-only folders and whole writes, with the operating system's error texts.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace orvane::files {

// "<message> (os error <code>)"
std::string os_error_text(int code);

// Like `mkdir -p`, each folder it creates owner-only (0700). 0 or an errno.
int create_private_folders(const std::filesystem::path& folder);

// Writes every byte, retrying after interruptions. 0 or an errno.
int write_all(int fd, std::string_view data);

}  // namespace orvane::files
