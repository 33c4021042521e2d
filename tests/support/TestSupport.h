// Helpers shared by every test program (the orvane_test_support library): scratch folders with
// non-ASCII names, whole-file reads and writes, waiting for a file, and the paths of the built programs.
// Child processes: Process.h; the stand-in and the loader as children: StandinRun.h.
#pragma once
#include <windows.h>
#include <string>

#include "Process.h"

// A new, empty folder under the temp folder whose name holds non-ASCII characters, so that every
// test that uses one also checks that paths are handled as wide text end to end.
std::wstring MakeTempFolder(const wchar_t* tag);
// Deletes a folder and everything below it; false when something stayed behind.
bool RemoveFolderTree(const std::wstring& folder);

// Owns a MakeTempFolder folder for one test case and removes it at the end of the scope.
class TempFolder {
public:
    explicit TempFolder(const wchar_t* tag) : path_(MakeTempFolder(tag)) {}
    ~TempFolder() { if (!path_.empty()) RemoveFolderTree(path_); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::wstring& Path() const { return path_; }
    std::wstring File(const wchar_t* name) const { return path_ + L"\\" + name; }
private:
    std::wstring path_;
};

bool FileExists(const std::wstring& path);
bool ReadWholeFile(const std::wstring& path, std::string& out);
bool WriteWholeFile(const std::wstring& path, const std::string& bytes);
bool CopyFileOver(const std::wstring& from, const std::wstring& to);
// Polls until the file exists and is not empty, or the timeout has passed.
bool WaitForFile(const std::wstring& path, DWORD timeoutMs);

std::wstring Utf8ToWide(const std::string& text);
std::string WideToUtf8Text(const std::wstring& text);
// "Z:/a/b" from the build's defines, with backslashes, as Windows programs expect it.
std::wstring WindowsPath(const char* path);
// A file below the build folder (ORVANE_BUILD_DIR), e.g. BuildFile(L"standin\\app\\OrvaneStandin.exe").
std::wstring BuildFile(const wchar_t* relative);
