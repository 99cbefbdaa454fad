// The starter at the top of a per-user install: it runs the program of the same name from the folder
// of the version the install's marker names. The menu entry and the shortcuts point at it, so they
// stay valid whatever version an update makes current. It links nothing but the C runtime and the
// system (no Qt, no C++ library at run time): it never changes, and an update never replaces it.

#include <cerrno>
#include <cstdio>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#else
#include <climits>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

const char MarkerFile[] = "KelvorFirmwareManager.install";
const char MarkerHeading[] = "KelvorFirmwareManager ";
// An update may switch versions between the marker's read and the start: then the old version's
// folder can be gone a moment later, and the marker names the new one.
constexpr int Attempts = 3;

// The version the marker text names: digits and dots only, so it can name nothing but a folder
// below "versions". False when the text is not a marker.
bool VersionOf(const char* text, char (&version)[32])
{
    const size_t heading = sizeof MarkerHeading - 1;
    if (std::strncmp(text, MarkerHeading, heading) != 0)
        return false;
    size_t n = 0;
    for (const char* c = text + heading; *c && *c != '\n' && *c != '\r'; ++c) {
        if (!((*c >= '0' && *c <= '9') || *c == '.') || n + 1 >= sizeof version)
            return false;
        version[n++] = *c;
    }
    version[n] = '\0';
    return n > 0 && version[0] != '.';
}

} // namespace

#ifdef _WIN32

namespace {

bool ReadMarker(const wchar_t* folder, char (&version)[32])
{
    wchar_t path[MAX_PATH * 2];
    _snwprintf(path, sizeof path / sizeof *path, L"%ls\\%hs", folder, MarkerFile);
    path[sizeof path / sizeof *path - 1] = L'\0';
    // Every sharing mode: the update may replace the marker while it is read.
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    char text[128] = {};
    DWORD got = 0;
    const BOOL read = ReadFile(file, text, sizeof text - 1, &got, nullptr);
    CloseHandle(file);
    return read && VersionOf(text, version);
}

// The window's starter has no console to write to; the command line's writes where it was started.
void Tell(const wchar_t* text)
{
#ifdef KFM_STARTER_WINDOW
    MessageBoxW(nullptr, text, L"Kelvor Firmware Manager", MB_OK | MB_ICONERROR);
#else
    fwprintf(stderr, L"%ls\n", text);
#endif
}

} // namespace

int main()
{
    wchar_t self[MAX_PATH * 2];
    const DWORD length = GetModuleFileNameW(nullptr, self, sizeof self / sizeof *self);
    if (length == 0 || length >= sizeof self / sizeof *self)
        return 127;
    wchar_t* slash = wcsrchr(self, L'\\');
    if (!slash)
        return 127;
    *slash = L'\0';
    const wchar_t* name = slash + 1;
    // Ctrl+C reaches the program in the same console; the starter waits for its end.
    SetConsoleCtrlHandler(nullptr, TRUE);

    wchar_t message[MAX_PATH * 3] = L"";
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        char version[32];
        if (!ReadMarker(self, version)) {
            _snwprintf(message, sizeof message / sizeof *message,
                       L"%ls\\%hs is missing or damaged: the program cannot be started. Install it again.", self,
                       MarkerFile);
            break;
        }
        wchar_t program[MAX_PATH * 2];
        _snwprintf(program, sizeof program / sizeof *program, L"%ls\\versions\\%hs\\%ls", self, version, name);
        program[sizeof program / sizeof *program - 1] = L'\0';
        STARTUPINFOW startup{};
        GetStartupInfoW(&startup);
        PROCESS_INFORMATION process{};
        // The command line as it came: the program reads its own arguments from it.
        if (CreateProcessW(program, GetCommandLineW(), nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr, nullptr,
                           &startup, &process)) {
            // The program ends with its starter, as one process would: whoever ends the starter (a
            // task manager, a script's time-out) ends the program too.
            if (HANDLE job = CreateJobObjectW(nullptr, nullptr)) {
                JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
                limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
                if (!SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits) ||
                    !AssignProcessToJobObject(job, process.hProcess))
                    CloseHandle(job); // the program then merely outlives its starter
            }
            ResumeThread(process.hThread);
            CloseHandle(process.hThread);
            WaitForSingleObject(process.hProcess, INFINITE);
            DWORD code = 1;
            GetExitCodeProcess(process.hProcess, &code);
            CloseHandle(process.hProcess);
            return int(code);
        }
        const DWORD error = GetLastError();
        _snwprintf(message, sizeof message / sizeof *message, L"%ls cannot be started (Windows error %lu).", program,
                   error);
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND)
            break;
    }
    message[sizeof message / sizeof *message - 1] = L'\0';
    Tell(message);
    return 127;
}

#else

namespace {

bool ReadMarker(const char* folder, char (&version)[32])
{
    char path[PATH_MAX];
    if (std::snprintf(path, sizeof path, "%s/%s", folder, MarkerFile) >= int(sizeof path))
        return false;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char text[128] = {};
    const ssize_t got = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    return got > 0 && VersionOf(text, version);
}

} // namespace

int main(int argc, char** argv)
{
    (void)argc;
    // The starter's own file, links resolved: a link to it in a bin folder still finds the install.
    char self[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return 127;
    self[length] = '\0';
    char* slash = std::strrchr(self, '/');
    if (!slash)
        return 127;
    *slash = '\0';
    const char* name = slash + 1;

    for (int attempt = 0; attempt < Attempts; ++attempt) {
        char version[32];
        if (!ReadMarker(self, version)) {
            std::fprintf(stderr, "%s: %s/%s is missing or damaged: the program cannot be started. Install it again.\n",
                         name, self, MarkerFile);
            return 127;
        }
        char program[PATH_MAX];
        if (std::snprintf(program, sizeof program, "%s/versions/%s/%s", self, version, name) >= int(sizeof program))
            return 127;
        ::execv(program, argv);
        const int error = errno;
        if (error != ENOENT || attempt + 1 == Attempts) {
            std::fprintf(stderr, "%s: %s cannot be started: %s\n", name, program, std::strerror(error));
            return 127;
        }
    }
    return 127;
}

#endif
