// Preloaded into a program under test: counts its file-system steps and stops it with SIGKILL just
// before step KFM_CRASH_AT, as a crash or a kill would. Steps are the calls that change what a disk
// holds or when it holds it: creating opens, writes, flushes, renames, links, removals and new folders.
//
//   KFM_CRASH_ROOT        only steps on paths below this folder count (fd-based calls by the fd's path)
//   KFM_CRASH_AT          the step (from 1) before which the process is killed; unset: none
//   KFM_CRASH_COUNT_FILE  receives the number of steps reached when the process exits
//   KFM_CRASH_LOG         receives one line per step, for the power-cut model (CrashLog.h reads it):
//                         seq op result(0 or -errno) kind(f/d) dev:ino folders path[<tab>new name]
//                         where folders are the dev:ino of the new name's folder and a rename's old one
//
// Under AddressSanitizer (build-test) the program carries the sanitizer's runtime statically and its
// own write, pwrite and writev interceptors come first; those find the next definition with
// dlsym(RTLD_NEXT), which is this library, so both see every call. The shim calls the real functions
// through dlsym(RTLD_NEXT) as well and writes its own log with raw system calls, so it never counts
// itself. It is C in all but name: C++ only so that the project needs no second compiler.
#undef _FORTIFY_SOURCE // its inline open() would stand in the way of the shim's own
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

extern "C" {

// Declared by glibc only for fortified builds.
int __open_2(const char* name, int flags);
int __open64_2(const char* name, int flags);
int __openat_2(int dirfd, const char* name, int flags);
int __openat64_2(int dirfd, const char* name, int flags);

static char g_root[PATH_MAX];
static size_t g_rootLength;
static long g_crashAt;
static long g_steps;
static int g_log = -1;
static char g_countFile[PATH_MAX];
static int g_ready;

static void rawWrite(int fd, const char* text, size_t length)
{
    while (length > 0) {
        const long n = syscall(SYS_write, fd, text, length);
        if (n <= 0)
            return;
        text += n;
        length -= (size_t)n;
    }
}

__attribute__((constructor)) static void CrashShimStart(void)
{
    const char* root = getenv("KFM_CRASH_ROOT");
    // The root as the kernel names it, so that /proc/self/fd links compare with it; one the run is
    // yet to make stays as given.
    if (root && *root) {
        if (!realpath(root, g_root))
            snprintf(g_root, sizeof g_root, "%s", root);
        g_rootLength = strlen(g_root);
        while (g_rootLength > 1 && g_root[g_rootLength - 1] == '/')
            g_root[--g_rootLength] = 0;
    }
    const char* at = getenv("KFM_CRASH_AT");
    g_crashAt = at ? atol(at) : 0;
    const char* count = getenv("KFM_CRASH_COUNT_FILE");
    if (count)
        snprintf(g_countFile, sizeof g_countFile, "%s", count);
    const char* log = getenv("KFM_CRASH_LOG");
    if (log && *log)
        g_log = (int)syscall(SYS_openat, AT_FDCWD, log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    g_ready = 1;
}

__attribute__((destructor)) static void CrashShimEnd(void)
{
    if (!g_countFile[0])
        return;
    const int fd = (int)syscall(SYS_openat, AT_FDCWD, g_countFile, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    char text[32];
    const int length = snprintf(text, sizeof text, "%ld\n", __atomic_load_n(&g_steps, __ATOMIC_SEQ_CST));
    rawWrite(fd, text, (size_t)length);
    syscall(SYS_close, fd);
}

static int underRoot(const char* path)
{
    if (!g_rootLength)
        return 1;
    return strncmp(path, g_root, g_rootLength) == 0 && (path[g_rootLength] == '/' || path[g_rootLength] == 0);
}

static void fdPath(int fd, char* out, size_t size)
{
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, out, size - 1);
    out[n > 0 ? n : 0] = 0;
}

// `path` made absolute against `dirfd`, its folder resolved, so that "./x/../y" and a folder reached
// through a link still compare with the root. The last part stays as given: it may not exist yet.
static void absolutePath(int dirfd, const char* path, char* out, size_t size)
{
    char joined[PATH_MAX * 2];
    if (path[0] == '/') {
        snprintf(joined, sizeof joined, "%s", path);
    } else {
        char base[PATH_MAX];
        if (dirfd == AT_FDCWD) {
            if (!getcwd(base, sizeof base))
                base[0] = 0;
        } else {
            fdPath(dirfd, base, sizeof base);
        }
        snprintf(joined, sizeof joined, "%s/%s", base, path);
    }
    size_t length = strlen(joined);
    while (length > 1 && joined[length - 1] == '/')
        joined[--length] = 0;
    char* slash = strrchr(joined, '/');
    char folder[PATH_MAX];
    if (slash && slash != joined) {
        *slash = 0;
        if (realpath(joined, folder)) {
            snprintf(out, size, "%s/%s", strcmp(folder, "/") == 0 ? "" : folder, slash + 1);
            return;
        }
        *slash = '/';
    }
    snprintf(out, size, "%s", joined);
}

static void folderOf(const char* path, char* out, size_t size)
{
    snprintf(out, size, "%s", path);
    char* slash = strrchr(out, '/');
    if (slash == out)
        slash[1] = 0;
    else if (slash)
        *slash = 0;
}

static void idOf(const struct stat* s, int ok, char* out, size_t size)
{
    if (ok)
        snprintf(out, size, "%lu:%lu", (unsigned long)s->st_dev, (unsigned long)s->st_ino);
    else
        snprintf(out, size, "-");
}

// The next step's number, or 0 when the call is no step. Kills the process at the chosen step.
static long step(const char* path)
{
    if (!g_ready || !underRoot(path))
        return 0;
    const long seq = __atomic_add_fetch(&g_steps, 1, __ATOMIC_SEQ_CST);
    if (seq == g_crashAt) {
        if (g_log >= 0) {
            char line[PATH_MAX + 64];
            const int length = snprintf(line, sizeof line, "%ld kill - - - - %s\n", seq, path);
            rawWrite(g_log, line, (size_t)length);
        }
        kill(getpid(), SIGKILL);
    }
    return seq;
}

static void logStep(long seq, const char* op, int result, char kind, const char* id, const char* folder,
                    const char* path, const char* path2)
{
    if (g_log < 0 || !seq)
        return;
    char line[PATH_MAX * 3];
    const int length = snprintf(line, sizeof line, "%ld %s %d %c %s %s %s%s%s\n", seq, op, result, kind, id, folder,
                                path, path2 ? "\t" : "", path2 ? path2 : "");
    rawWrite(g_log, line, (size_t)(length < (int)sizeof line ? length : (int)sizeof line - 1));
}

// The identity of what `fd` is open on, and whether it is a folder.
static char fdId(int fd, char* id, size_t size)
{
    struct stat s;
    const int ok = fstat(fd, &s) == 0;
    idOf(&s, ok, id, size);
    return ok && S_ISDIR(s.st_mode) ? 'd' : 'f';
}

static void pathId(const char* path, int follow, char* id, size_t size)
{
    struct stat s;
    const int ok = (follow ? stat(path, &s) : lstat(path, &s)) == 0;
    idOf(&s, ok, id, size);
}

static void folderId(const char* path, char* id, size_t size)
{
    char folder[PATH_MAX];
    folderOf(path, folder, sizeof folder);
    pathId(folder, 1, id, size);
}

// The next definition of `name`: libc's, or the sanitizer's in between.
#define REAL(name)                                                                                                     \
    static decltype(&name) real_##name;                                                                                \
    if (!real_##name)                                                                                                  \
        real_##name = reinterpret_cast<decltype(&name)>(dlsym(RTLD_NEXT, #name));

// --- writes and flushes: fd-based ---

static long fdStep(int fd, char* path, size_t size)
{
    if (!g_ready)
        return 0;
    fdPath(fd, path, size);
    return step(path);
}

static void afterFd(long seq, const char* op, int fd, long result, const char* path)
{
    if (!seq)
        return;
    const int saved = errno;
    char id[64];
    const char kind = fdId(fd, id, sizeof id);
    logStep(seq, op, result < 0 ? -saved : 0, kind, id, "-", path, NULL);
    errno = saved;
}

#define FD_CALL(op, name, ...)                                                                                         \
    REAL(name)                                                                                                         \
    char path[PATH_MAX];                                                                                               \
    const long seq = fdStep(fd, path, sizeof path);                                                                    \
    const long result = (long)real_##name(__VA_ARGS__);                                                                \
    afterFd(seq, op, fd, result, path);                                                                                \
    return result;

ssize_t write(int fd, const void* data, size_t length){FD_CALL("write", write, fd, data, length)} ssize_t
    pwrite(int fd, const void* data, size_t length,
           off_t offset){FD_CALL("write", pwrite, fd, data, length, offset)} ssize_t
    pwrite64(int fd, const void* data, size_t length,
             off64_t offset){FD_CALL("write", pwrite64, fd, data, length, offset)} ssize_t
    writev(int fd, const struct iovec* iov, int count){FD_CALL("write", writev, fd, iov, count)} ssize_t
    pwritev(int fd, const struct iovec* iov, int count, off_t offset)
{
    FD_CALL("write", pwritev, fd, iov, count, offset)
}
int ftruncate(int fd, off_t length)
{
    FD_CALL("write", ftruncate, fd, length)
}
int ftruncate64(int fd, off64_t length)
{
    FD_CALL("write", ftruncate64, fd, length)
}
int fsync(int fd)
{
    FD_CALL("fsync", fsync, fd)
}
int fdatasync(int fd)
{
    FD_CALL("fsync", fdatasync, fd)
}
int syncfs(int fd)
{
    FD_CALL("syncfs", syncfs, fd)
}

// --- creating opens ---

static int creates(int flags)
{
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE;
}

// Counts a creating open before it happens; logs the file it gave afterwards.
static long beforeOpen(int dirfd, const char* name, int flags, char* path, size_t size)
{
    if (!g_ready || !creates(flags))
        return 0;
    absolutePath(dirfd, name, path, size);
    return step(path);
}

static int afterOpen(long seq, int fd, const char* path)
{
    if (!seq)
        return fd;
    const int saved = errno;
    char id[64] = "-";
    char folder[64];
    if (fd >= 0)
        fdId(fd, id, sizeof id);
    folderId(path, folder, sizeof folder);
    logStep(seq, "create", fd < 0 ? -saved : 0, 'f', id, folder, path, NULL);
    errno = saved;
    return fd;
}

static mode_t modeOf(int flags, va_list args)
{
    return creates(flags) ? (mode_t)va_arg(args, int) : 0;
}

#define OPEN_CALL(name, ...)                                                                                           \
    char path[PATH_MAX];                                                                                               \
    const long seq = beforeOpen(__VA_ARGS__, path, sizeof path);                                                       \
    const int fd = real_##name
#define OPEN_END return afterOpen(seq, fd, path);

int open(const char* name, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeOf(flags, args);
    va_end(args);
    REAL(open)
    OPEN_CALL(open, AT_FDCWD, name, flags)(name, flags, mode);
    OPEN_END
}
int open64(const char* name, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeOf(flags, args);
    va_end(args);
    REAL(open64)
    OPEN_CALL(open64, AT_FDCWD, name, flags)(name, flags, mode);
    OPEN_END
}
int openat(int dirfd, const char* name, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeOf(flags, args);
    va_end(args);
    REAL(openat)
    OPEN_CALL(openat, dirfd, name, flags)(dirfd, name, flags, mode);
    OPEN_END
}
int openat64(int dirfd, const char* name, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeOf(flags, args);
    va_end(args);
    REAL(openat64)
    OPEN_CALL(openat64, dirfd, name, flags)(dirfd, name, flags, mode);
    OPEN_END
}
// The fortified forms take no mode: they are called only without O_CREAT.
int __open_2(const char* name, int flags)
{
    REAL(__open_2)
    OPEN_CALL(__open_2, AT_FDCWD, name, flags)(name, flags);
    OPEN_END
}
int __open64_2(const char* name, int flags)
{
    REAL(__open64_2)
    OPEN_CALL(__open64_2, AT_FDCWD, name, flags)(name, flags);
    OPEN_END
}
int __openat_2(int dirfd, const char* name, int flags)
{
    REAL(__openat_2)
    OPEN_CALL(__openat_2, dirfd, name, flags)(dirfd, name, flags);
    OPEN_END
}
int __openat64_2(int dirfd, const char* name, int flags)
{
    REAL(__openat64_2)
    OPEN_CALL(__openat64_2, dirfd, name, flags)(dirfd, name, flags);
    OPEN_END
}
int creat(const char* name, mode_t mode)
{
    REAL(creat)
    OPEN_CALL(creat, AT_FDCWD, name, O_CREAT)(name, mode);
    OPEN_END
}
int creat64(const char* name, mode_t mode)
{
    REAL(creat64)
    OPEN_CALL(creat64, AT_FDCWD, name, O_CREAT)(name, mode);
    OPEN_END
}

// --- names: renames, links, removals, folders ---

// A step on one or two names; the first path found below the root decides whether it counts.
static long nameStep(const char* path, const char* path2)
{
    if (!g_ready)
        return 0;
    if (path2 && g_rootLength && !underRoot(path) && underRoot(path2))
        return step(path2);
    return step(path);
}

static int renameCall(int fromDir, const char* from, int toDir, const char* to, unsigned flags, bool useFlags)
{
    REAL(renameat)
    REAL(renameat2)
    char source[PATH_MAX];
    char target[PATH_MAX];
    absolutePath(fromDir, from, source, sizeof source);
    absolutePath(toDir, to, target, sizeof target);
    char id[64] = "-";
    const long seq = nameStep(source, target);
    if (seq)
        pathId(source, 0, id, sizeof id);
    const int result =
        useFlags ? real_renameat2(fromDir, from, toDir, to, flags) : real_renameat(fromDir, from, toDir, to);
    if (seq) {
        const int saved = errno;
        char folder[64];
        char fromFolder[64];
        folderId(target, folder, sizeof folder);
        folderId(source, fromFolder, sizeof fromFolder);
        // The source's folder changes too; the model needs both, so it rides along in the kind field's place.
        char both[160];
        snprintf(both, sizeof both, "%s,%s", folder, fromFolder);
        logStep(seq, "rename", result < 0 ? -saved : 0, 'f', id, both, source, target);
        errno = saved;
    }
    return result;
}

int rename(const char* from, const char* to)
{
    return renameCall(AT_FDCWD, from, AT_FDCWD, to, 0, false);
}
int renameat(int fromDir, const char* from, int toDir, const char* to)
{
    return renameCall(fromDir, from, toDir, to, 0, false);
}
int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags)
{
    return renameCall(fromDir, from, toDir, to, flags, true);
}

static int linkCall(int fromDir, const char* from, int toDir, const char* to, int flags)
{
    REAL(linkat)
    char source[PATH_MAX];
    char target[PATH_MAX];
    absolutePath(toDir, to, target, sizeof target);
    if (from[0] == 0 && (flags & AT_EMPTY_PATH))
        fdPath(fromDir, source, sizeof source);
    else
        absolutePath(fromDir, from, source, sizeof source);
    char id[64] = "-";
    const long seq = step(target);
    if (seq) {
        struct stat s;
        const int ok = fstatat(fromDir, from, &s, (flags & AT_SYMLINK_FOLLOW) ? 0 : AT_SYMLINK_NOFOLLOW) == 0 ||
                       (from[0] == 0 && fstat(fromDir, &s) == 0);
        idOf(&s, ok, id, sizeof id);
    }
    const int result = real_linkat(fromDir, from, toDir, to, flags);
    if (seq) {
        const int saved = errno;
        char folder[64];
        folderId(target, folder, sizeof folder);
        logStep(seq, "link", result < 0 ? -saved : 0, 'f', id, folder, source, target);
        errno = saved;
    }
    return result;
}

int link(const char* from, const char* to)
{
    return linkCall(AT_FDCWD, from, AT_FDCWD, to, 0);
}
int linkat(int fromDir, const char* from, int toDir, const char* to, int flags)
{
    return linkCall(fromDir, from, toDir, to, flags);
}

static int removeCall(const char* op, int dir, const char* name, int flags, int isFolder)
{
    REAL(unlinkat)
    char path[PATH_MAX];
    absolutePath(dir, name, path, sizeof path);
    char id[64] = "-";
    const long seq = step(path);
    if (seq)
        pathId(path, 0, id, sizeof id);
    const int result = real_unlinkat(dir, name, flags | (isFolder ? AT_REMOVEDIR : 0));
    if (seq) {
        const int saved = errno;
        char folder[64];
        folderId(path, folder, sizeof folder);
        logStep(seq, op, result < 0 ? -saved : 0, (flags & AT_REMOVEDIR) || isFolder ? 'd' : 'f', id, folder, path,
                NULL);
        errno = saved;
    }
    return result;
}

int unlink(const char* name)
{
    return removeCall("unlink", AT_FDCWD, name, 0, 0);
}
int unlinkat(int dir, const char* name, int flags)
{
    return removeCall((flags & AT_REMOVEDIR) ? "rmdir" : "unlink", dir, name, flags, 0);
}
int rmdir(const char* name)
{
    return removeCall("rmdir", AT_FDCWD, name, 0, 1);
}

static int mkdirCall(int dir, const char* name, mode_t mode)
{
    REAL(mkdirat)
    char path[PATH_MAX];
    absolutePath(dir, name, path, sizeof path);
    const long seq = step(path);
    const int result = real_mkdirat(dir, name, mode);
    if (seq) {
        const int saved = errno;
        char id[64];
        char folder[64];
        pathId(path, 0, id, sizeof id);
        folderId(path, folder, sizeof folder);
        logStep(seq, "mkdir", result < 0 ? -saved : 0, 'd', id, folder, path, NULL);
        errno = saved;
    }
    return result;
}

int mkdir(const char* name, mode_t mode)
{
    return mkdirCall(AT_FDCWD, name, mode);
}
int mkdirat(int dir, const char* name, mode_t mode)
{
    return mkdirCall(dir, name, mode);
}

} // extern "C"
