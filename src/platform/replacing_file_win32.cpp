/*
 * Writes a file under a temporary name beside its target and puts it in place with one move. The
 * calls run from create() through write() to replace(), with handle_, path_ and failed_ carrying
 * the state between them. Once a write or close has failed, failed_ makes replace() refuse, and
 * the destructor then deletes what path_ still names.
 */
#include <windows.h>

#include <string>

#include "platform/replacing_file.h"

namespace fs = std::filesystem;

namespace {

HANDLE handleOf(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

}  // namespace

ReplacingFile::~ReplacingFile() { discard(); }

bool ReplacingFile::create(const fs::path& target) {
  discard();
  target_ = target;
  // A name no other file has, tried until one is free.
  for (unsigned k = 0; k < 100; ++k) {
    fs::path name = target;
    name +=
        "." + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(k) + ".part";
    // CREATE_NEW makes the test for a free name and the creation one step, so two runs cannot both
    // take it.
    const HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      handle_ = reinterpret_cast<std::intptr_t>(file);
      path_ = std::move(name);
      failed_ = false;
      return true;
    }
    if (GetLastError() != ERROR_FILE_EXISTS) return false;
  }
  return false;
}

bool ReplacingFile::write(const char* data, std::size_t size) {
  if (handle_ == -1 || failed_) return false;
  while (size > 0) {
    // WriteFile takes at most 4 GiB less one byte at a time.
    const DWORD part = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
    DWORD done = 0;
    // Zero bytes done counts as a failure, since the loop would otherwise never end.
    if (!WriteFile(handleOf(handle_), data, part, &done, nullptr) || done == 0) {
      failed_ = true;
      return false;
    }
    data += done;
    size -= done;
  }
  return true;
}

bool ReplacingFile::write(const Piece* pieces, std::size_t count) {
  for (std::size_t k = 0; k < count; ++k)
    if (!write(pieces[k].data, pieces[k].size)) return false;
  return true;
}

bool ReplacingFile::close() {
  // Already closed: the earlier outcome is reported again, so replace() may follow close().
  if (handle_ == -1) return !failed_ && !path_.empty();
  const bool closed = CloseHandle(handleOf(handle_)) != FALSE;
  handle_ = -1;
  failed_ = failed_ || !closed;
  return !failed_;
}

bool ReplacingFile::replace() {
  if (!close() || !MoveFileExW(path_.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING))
    return false;
  // The name no longer exists after the move; with path_ empty, discard() has nothing to delete.
  path_.clear();
  return true;
}

void ReplacingFile::discard() {
  // Closing comes first: the file was opened without delete sharing, so an open handle would block
  // its deletion.
  if (handle_ != -1) CloseHandle(handleOf(handle_));
  handle_ = -1;
  if (!path_.empty()) DeleteFileW(path_.c_str());
  path_.clear();
}
