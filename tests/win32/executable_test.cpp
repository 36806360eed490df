// What the built tritable.exe carries besides its code, read back as Windows
// reads it, and a run that needs what the flag for a large address space gives.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/paths.h"
#include "support/run_program.h"
#include "support/strings.h"
#include "support/texts.h"

namespace {

const std::string kVersion = TRITABLE_VERSION;
const LPCWSTR kManifest = MAKEINTRESOURCEW(24);  // RT_MANIFEST, as a wide name

TEST(Executable, IsMarkedForTheWholeAddressSpace) {
  const std::string image = readBytes(programPath());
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

// The program's version information, as Explorer and installers read it.
class VersionInfo {
 public:
  VersionInfo() {
    DWORD ignored = 0;
    data_.resize(GetFileVersionInfoSizeW(programPath().c_str(), &ignored));
    if (data_.empty() ||
        !GetFileVersionInfoW(programPath().c_str(), 0, static_cast<DWORD>(data_.size()),
                             data_.data()))
      data_.clear();
  }
  bool found() const { return !data_.empty(); }
  const VS_FIXEDFILEINFO* fixed() { return static_cast<VS_FIXEDFILEINFO*>(query(L"\\")); }
  // A string in the block of the first language that the information lists.
  std::wstring text(const wchar_t* name) {
    const auto* translation =
        static_cast<const WORD*>(query(L"\\VarFileInfo\\Translation"));
    if (translation == nullptr) return L"(no translation)";
    wchar_t path[128];
    std::swprintf(path, 128, L"\\StringFileInfo\\%04x%04x\\%ls", translation[0],
                  translation[1], name);
    const auto* value = static_cast<const wchar_t*>(query(path));
    return value == nullptr ? L"(none)" : value;
  }

 private:
  void* query(const wchar_t* path) {
    void* value = nullptr;
    UINT size = 0;
    if (!found() || !VerQueryValueW(data_.data(), path, &value, &size) || size == 0)
      return nullptr;
    return value;
  }
  std::vector<char> data_;
};

std::wstring wide(const std::string& text) {
  return std::wstring(text.begin(), text.end());
}

TEST(Executable, CarriesTheProjectsVersion) {
  VersionInfo info;
  ASSERT_TRUE(info.found());
  const VS_FIXEDFILEINFO* fixed = info.fixed();
  ASSERT_NE(fixed, nullptr);
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  const DWORD high = MAKELONG(TRITABLE_VERSION_MINOR, TRITABLE_VERSION_MAJOR);
  const DWORD low = MAKELONG(0, TRITABLE_VERSION_PATCH);
  EXPECT_EQ(fixed->dwFileVersionMS, high);
  EXPECT_EQ(fixed->dwFileVersionLS, low);
  EXPECT_EQ(fixed->dwProductVersionMS, high);
  EXPECT_EQ(fixed->dwProductVersionLS, low);
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

  EXPECT_EQ(info.text(L"FileVersion"), wide(kVersion));
  EXPECT_EQ(info.text(L"ProductVersion"), wide(kVersion));
  EXPECT_EQ(info.text(L"ProductName"), L"tritable");
  EXPECT_EQ(info.text(L"OriginalFilename"), programPath().filename().wstring());
  EXPECT_EQ(info.text(L"LegalCopyright"), L"Copyright (c) 2026 The tritable developers");
  EXPECT_NE(info.text(L"FileDescription").find(L"tritable"), std::wstring::npos);
}

BOOL CALLBACK addName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR names) {
  reinterpret_cast<std::vector<ULONG_PTR>*>(names)->push_back(
      IS_INTRESOURCE(name) ? reinterpret_cast<ULONG_PTR>(name) : ~ULONG_PTR{0});
  return TRUE;
}

BOOL CALLBACK addLanguage(HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR languages) {
  reinterpret_cast<std::vector<WORD>*>(languages)->push_back(language);
  return TRUE;
}

// The ids of the systems that the manifest names as supported.
std::vector<std::string> supportedSystems(const std::string& manifest) {
  static const std::regex supportedOS(R"(<supportedOS\s+Id="\{([0-9a-fA-F-]+)\}")");
  std::vector<std::string> ids;
  for (std::sregex_iterator m(manifest.begin(), manifest.end(), supportedOS), end;
       m != end; ++m)
    ids.push_back((*m)[1]);
  return ids;
}

TEST(Executable, CarriesOneManifestThatWindowsReads) {
  // Exactly one: with a second one, such as a toolchain's default, it is open
  // which one Windows takes.
  const HMODULE image =
      LoadLibraryExW(programPath().c_str(), nullptr,
                     LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(image, nullptr);
  std::vector<ULONG_PTR> names;
  std::vector<WORD> languages;
  EnumResourceNamesW(image, kManifest, addName, reinterpret_cast<LONG_PTR>(&names));
  EnumResourceLanguagesW(image, kManifest, MAKEINTRESOURCEW(1), addLanguage,
                         reinterpret_cast<LONG_PTR>(&languages));
  std::string manifest;
  if (const HRSRC found = FindResourceW(image, MAKEINTRESOURCEW(1), kManifest)) {
    const void* text = LockResource(LoadResource(image, found));
    if (text != nullptr)
      manifest.assign(static_cast<const char*>(text), SizeofResource(image, found));
  }
  FreeLibrary(image);
  EXPECT_EQ(names, std::vector<ULONG_PTR>{1});
  EXPECT_EQ(languages.size(), 1u);
  // Windows 7, 8, 8.1, and 10 and 11 (which share theirs).
  const std::vector<std::string> systems = supportedSystems(manifest);
  EXPECT_EQ(systems, (std::vector<std::string>{"35138b9a-5d96-4fbd-8e2d-a2440225f93a",
                                               "4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38",
                                               "1f676c76-80e1-4239-95bb-83d0f6d0da78",
                                               "8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a"}))
      << manifest;

  // What the loader makes of it when it starts the program.
  ACTCTXW request;
  ZeroMemory(&request, sizeof request);
  request.cbSize = sizeof request;
  request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
  request.lpSource = programPath().c_str();
  request.lpResourceName = MAKEINTRESOURCEW(1);
  const HANDLE context = CreateActCtxW(&request);
  ASSERT_NE(context, INVALID_HANDLE_VALUE) << GetLastError();
  ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION level;
  ZeroMemory(&level, sizeof level);
  EXPECT_TRUE(QueryActCtxW(0, context, nullptr, RunlevelInformationInActivationContext,
                           &level, sizeof level, nullptr));
  EXPECT_EQ(level.RunLevel, ACTCTX_RUN_LEVEL_AS_INVOKER);
  EXPECT_EQ(level.UiAccess, 0u);
  // The elements' layout has grown over the releases; their count leads all.
  DWORD compatibility[1024] = {};
  EXPECT_TRUE(QueryActCtxW(0, context, nullptr,
                           CompatibilityInformationInActivationContext, compatibility,
                           sizeof compatibility, nullptr));
  EXPECT_EQ(compatibility[0], systems.size());
  ReleaseActCtx(context);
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
  writeText(dir.path() / kMatrixFileName, std::to_string(n) + " 1 2 3");
  ASSERT_TRUE(extend(dir.path() / kMatrixFileName, 4 * n + 2));
  RunOptions options;
  options.dir = dir.path();
  const RunResult r = runProgram(programPath(), options);
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(startsWith(r.console, kReadDataError)) << r.console;
}

}  // namespace
