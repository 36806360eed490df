#pragma once

#include <filesystem>

// Whether the two names reach one and the same file: a hard link, a symbolic
// link or another path to it. False when either cannot be looked at, as for a
// file that does not exist yet.
bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b);
