#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/replacing_file.h"

namespace fs = std::filesystem;

ReplacingFile::~ReplacingFile() { discard(); }

bool ReplacingFile::create(const fs::path& target) {
  discard();
  target_ = target;
  // A name no other file has, tried until one is free; mode 0666 less the
  // umask, as any new file gets.
  for (unsigned k = 0; k < 100; ++k) {
    fs::path name = target;
    name += "." + std::to_string(getpid()) + "-" + std::to_string(k) + ".part";
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      handle_ = fd;
      path_ = std::move(name);
      failed_ = false;
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

bool ReplacingFile::write(const char* data, std::size_t size) {
  if (handle_ < 0 || failed_) return false;
  while (size > 0) {
    const ssize_t done = ::write(static_cast<int>(handle_), data, size);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) {
      failed_ = true;
      return false;
    }
    data += done;
    size -= static_cast<std::size_t>(done);
  }
  return true;
}

bool ReplacingFile::write(const Piece* pieces, std::size_t count) {
  // Larger calls took the pages in pieces the system had to make room for,
  // which now and then cost ten times as much.
  constexpr std::size_t kCallBytes = 1 << 20;
  constexpr std::size_t kCallPieces = 64;
  if (handle_ < 0 || failed_) return false;
  iovec vectors[kCallPieces];
  std::size_t next = 0;  // the first piece not yet in a call
  std::size_t skip = 0;  // of its bytes, those written already
  while (next < count) {
    int used = 0;
    std::size_t bytes = 0;
    for (std::size_t k = next; k < count && used < static_cast<int>(kCallPieces) &&
                               (used == 0 || bytes < kCallBytes);
         ++k) {
      const std::size_t from = k == next ? skip : 0;
      vectors[used].iov_base = const_cast<char*>(pieces[k].data + from);
      vectors[used].iov_len = pieces[k].size - from;
      bytes += pieces[k].size - from;
      ++used;
    }
    const ssize_t done = ::writev(static_cast<int>(handle_), vectors, used);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0 && bytes > 0) {
      failed_ = true;
      return false;
    }
    // Past what was written, whole pieces and part of one.
    std::size_t left = static_cast<std::size_t>(std::max<ssize_t>(done, 0));
    while (next < count && left >= pieces[next].size - skip) {
      left -= pieces[next].size - skip;
      skip = 0;
      ++next;
    }
    skip += left;
  }
  return true;
}

bool ReplacingFile::close() {
  if (handle_ < 0) return !failed_ && !path_.empty();
  const bool closed = ::close(static_cast<int>(handle_)) == 0;
  handle_ = -1;
  failed_ = failed_ || !closed;
  return !failed_;
}

bool ReplacingFile::replace() {
  if (!close() || std::rename(path_.c_str(), target_.c_str()) != 0) return false;
  path_.clear();
  return true;
}

void ReplacingFile::discard() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
  handle_ = -1;
  if (!path_.empty()) unlink(path_.c_str());
  path_.clear();
}
