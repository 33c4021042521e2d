/*
 * Scratch folders, file reads and writes, and path conversions on the wide Windows API.
 * MakeTempFolder names a new folder from the temp path, the tag, the process id and a counter, and
 * RemoveFolderTree empties and deletes it. The file helpers each open a file for one call, and
 * WindowsPath and BuildFile turn the build's UTF-8 defines into Windows paths.
 */
#include "TestSupport.h"

#include <atomic>
#include <vector>

namespace {
std::atomic<unsigned> FolderCounter{0};  // makes folder names unique within one test process
}

std::wstring MakeTempFolder(const wchar_t* tag) {
    wchar_t base[MAX_PATH];
    DWORD length = GetTempPathW(MAX_PATH, base);
    // A length of zero means failure, and MAX_PATH or more means the buffer was too small.
    if (length == 0 || length >= MAX_PATH) return std::wstring();
    // The counter moves on with each attempt, so a name left by an earlier process with the same
    // id is skipped. Any error other than an existing name ends the search with an empty path.
    for (int attempt = 0; attempt < 100; ++attempt) {
        wchar_t name[MAX_PATH];
        // "Prüfung-Ω" keeps a Latin-1 and a non-Latin-1 character in every test path.
        swprintf(name, MAX_PATH, L"%lsorvane-Pr\u00FCfung-\u03A9-%ls-%lu-%u", base, tag,
                 GetCurrentProcessId(), FolderCounter.fetch_add(1));
        if (CreateDirectoryW(name, nullptr)) return name;
        if (GetLastError() != ERROR_ALREADY_EXISTS) return std::wstring();
    }
    return std::wstring();
}

bool RemoveFolderTree(const std::wstring& folder) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = found.cFileName;
            if (name == L"." || name == L"..") continue;
            std::wstring path = folder + L"\\" + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                // Subfolders are emptied first because RemoveDirectoryW removes only empty
                // folders. Their own results are ignored, and the final RemoveDirectoryW reports
                // whether anything stayed behind.
                RemoveFolderTree(path);
            } else {
                // Clearing the read-only attribute lets DeleteFileW remove the file.
                SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(path.c_str());
            }
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    return RemoveDirectoryW(folder.c_str()) != 0;
}

bool FileExists(const std::wstring& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool ReadWholeFile(const std::wstring& path, std::string& out) {
    out.clear();
    // Sharing write and delete lets this read a file that a running child still holds open.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    char buffer[8192];
    DWORD got = 0;
    bool ok = true;
    while ((ok = ReadFile(file, buffer, sizeof(buffer), &got, nullptr) != 0) && got > 0) out.append(buffer, got);
    CloseHandle(file);
    return ok;
}

bool WriteWholeFile(const std::wstring& path, const std::string& bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    // An empty string skips WriteFile but still leaves an empty file, since CREATE_ALWAYS
    // truncates.
    bool ok = bytes.empty() ||
              (WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
               written == bytes.size());
    CloseHandle(file);
    return ok;
}

bool CopyFileOver(const std::wstring& from, const std::wstring& to) {
    return CopyFileW(from.c_str(), to.c_str(), FALSE) != 0;
}

bool WaitForFile(const std::wstring& path, DWORD timeoutMs) {
    DWORD start = GetTickCount();
    for (;;) {
        WIN32_FILE_ATTRIBUTE_DATA data;
        if (GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) &&
            (data.nFileSizeLow != 0 || data.nFileSizeHigh != 0)) {
            return true;
        }
        if (GetTickCount() - start >= timeoutMs) return false;
        Sleep(20);
    }
}

std::wstring Utf8ToWide(const std::string& text) {
    if (text.empty()) return std::wstring();
    // The first call measures and the second converts. Passing text.size() as the length means no
    // terminator is counted.
    int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &wide[0], length);
    return wide;
}

std::string WideToUtf8Text(const std::wstring& text) {
    if (text.empty()) return std::string();
    int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                     nullptr, nullptr);
    std::string narrow(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &narrow[0], length, nullptr,
                        nullptr);
    return narrow;
}

std::wstring WindowsPath(const char* path) {
    std::wstring wide = Utf8ToWide(path);
    for (wchar_t& c : wide) {
        if (c == L'/') c = L'\\';
    }
    return wide;
}

std::wstring BuildFile(const wchar_t* relative) {
#ifdef ORVANE_BUILD_DIR
    return WindowsPath(ORVANE_BUILD_DIR) + L"\\" + relative;
#else
    return relative;
#endif
}
