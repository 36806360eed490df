#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>
#include <ext/stdio_filebuf.h>

#include "platform/output_file.h"

namespace {

bool claim(int fd, const OutputOpen& how) {
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  const bool regular = GetFileType(handle) == FILE_TYPE_DISK;
  if (how.regularOnly && !regular) return false;
  return !(how.empty && regular && _chsize(fd, 0) != 0);
}

}  // namespace

bool openOutput(std::ofstream& file, const char* name, std::ios_base::openmode mode,
                const OutputOpen& how) {
  const int text = (mode & std::ios_base::binary) ? _O_BINARY : _O_TEXT;
  // Others may read the file while this run writes it, but not write it: a
  // second run is refused before it empties anything.
  const int fd = _sopen(name, _O_WRONLY | _O_CREAT | _O_NOINHERIT | text, _SH_DENYWR,
                        _S_IREAD | _S_IWRITE);
  if (fd < 0) return false;
  if (!claim(fd, how)) {
    _close(fd);
    return false;
  }
  __gnu_cxx::stdio_filebuf<char> opened(fd, std::ios_base::out | mode);
  if (!opened.is_open()) {
    _close(fd);
    return false;
  }
  file.rdbuf()->swap(opened);
  file.clear();
  return true;
}
