// What the built tritable.exe carries besides its code, read back as Windows
// reads it, and a run that needs what the flag for a large address space gives.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "files.h"
#include "run_program.h"

namespace {

const fs::path kProgram = TRITABLE_EXE;

TEST(Executable, IsMarkedForTheWholeAddressSpace) {
  const std::string image = readBytes(kProgram);
  IMAGE_DOS_HEADER dos;
  ASSERT_GE(image.size(), sizeof dos);
  std::memcpy(&dos, image.data(), sizeof dos);
  ASSERT_EQ(dos.e_magic, IMAGE_DOS_SIGNATURE);
  IMAGE_NT_HEADERS32 nt;
  const auto at = static_cast<std::size_t>(dos.e_lfanew);
  ASSERT_GE(image.size(), at + sizeof nt);
  std::memcpy(&nt, image.data() + at, sizeof nt);
  ASSERT_EQ(nt.Signature, IMAGE_NT_SIGNATURE);
  EXPECT_EQ(nt.FileHeader.Machine, IMAGE_FILE_MACHINE_I386);
  EXPECT_NE(nt.FileHeader.Characteristics & IMAGE_FILE_LARGE_ADDRESS_AWARE, 0)
      << std::hex << nt.FileHeader.Characteristics;
}

// Extends the file with zero bytes to `size`, without writing them.
bool extend(const fs::path& path, std::uint64_t size) {
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER end;
  end.QuadPart = static_cast<LONGLONG>(size);
  const bool done =
      SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
  CloseHandle(file);
  return done;
}

TEST(Executable, GetsArraysOfMoreThanTwoGigabytes) {
  // Order 200,000,000 needs 2.4 GB of diagonal and row starts; the file has
  // the size that order needs, and its first zero byte ends the diagonal.
  const std::uint64_t n = 200000000;
  TempDir dir;
  writeText(dir.path() / "filematr.dat", std::to_string(n) + " 1 2 3");
  ASSERT_TRUE(extend(dir.path() / "filematr.dat", 4 * n + 2));
  const RunResult r = runProgram(kProgram, {dir.path(), std::nullopt, ""});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.console.rfind("filematr.dat: read data error\n", 0), 0u) << r.console;
}

}  // namespace
