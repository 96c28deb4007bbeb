#include "toolkit/SettingsLocation.h"

#include "toolkit/Exception.h"
#include "toolkit/WideTextWin32.h"

#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

namespace {

bool EndsWithSeparator(const std::string& path)
{
    return !path.empty() && (path.back() == '\\' || path.back() == '/');
}

std::string RoamingApplicationData()
{
    PWSTR path = nullptr;
    const HRESULT result = SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_CREATE, nullptr, &path);
    std::string utf8 = SUCCEEDED(result) ? Utf8FromWide(path) : std::string();
    CoTaskMemFree(path);
    if (utf8.empty())
        throw TException(TText::ErrorNoAppDataFolder);
    return utf8;
}

} // namespace

std::string WithTrailingSeparator(std::string directory)
{
    if (!EndsWithSeparator(directory))
        directory += '\\';
    return directory;
}

// Access rights on Windows are lists that only the system evaluates fully: the one
// reliable answer is to create a file there, which vanishes again when closed.
bool IsWritableDirectory(const std::string& directory)
{
    const std::wstring wide = WideFromUtf8(WithTrailingSeparator(directory));
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        return false;
    const std::wstring probe = wide + L".Vislamp-probe-" + std::to_wstring(GetCurrentProcessId());
    const HANDLE file =
        CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                    FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(file);
    return true;
}

std::string UserConfigDirectory()
{
    const std::string directory = WithTrailingSeparator(RoamingApplicationData()) + "Vislamp";
    // A failure here is left for the first write into the folder to report.
    CreateDirectoryW(WideFromUtf8(directory).c_str(), nullptr);
    return directory + "\\";
}
