#pragma once

#include <QDir>
#include <QFileInfo>
#include <QString>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

// Debian's, with the modules the peers import (python3-aiosmtpd, python3-pyftpdlib, python3-openssl).
#ifndef KFM_PEER_PYTHON
#define KFM_PEER_PYTHON "/usr/bin/python3"
#endif

namespace kfm::test {

// The peers of this folder are Linux programs. Under wine a Windows test starts them all the same
// (wine runs a Linux program that a Windows one starts), but must hand them Linux paths; wine's own
// kernel32 converts between the two. Elsewhere on Windows no peer can run.

#ifdef Q_OS_WIN
namespace detail {
using UnixName = char*(__cdecl*)(const wchar_t*);
using DosName = wchar_t*(__cdecl*)(const char*);
inline FARPROC WineCall(const char* name)
{
    return GetProcAddress(GetModuleHandleW(L"kernel32.dll"), name);
}
} // namespace detail
#endif

// True on Windows under wine, where some of the system's behaviour is wine's own.
inline bool UnderWine()
{
#ifdef Q_OS_WIN
    return detail::WineCall("wine_get_unix_file_name") != nullptr;
#else
    return false;
#endif
}

// True where a Linux peer can run: on Linux, and on Windows under wine.
inline bool PeersCanRun()
{
#ifdef Q_OS_WIN
    return UnderWine();
#else
    return true;
#endif
}

// `path` (a file or folder of this test) as the peer names it.
inline QString PeerPath(const QString& path)
{
#ifdef Q_OS_WIN
    const auto unixName = reinterpret_cast<detail::UnixName>(detail::WineCall("wine_get_unix_file_name"));
    if (!unixName)
        return path;
    const std::wstring windowsPath = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()).toStdWString();
    char* converted = unixName(windowsPath.c_str());
    if (!converted)
        return path;
    const QString result = QString::fromLocal8Bit(converted);
    HeapFree(GetProcessHeap(), 0, converted);
    return result;
#else
    return path;
#endif
}

// The Linux program `program` (an absolute Linux path) as this test starts it.
inline QString PeerProgram(const QString& program)
{
#ifdef Q_OS_WIN
    const auto dosName = reinterpret_cast<detail::DosName>(detail::WineCall("wine_get_dos_file_name"));
    if (!dosName)
        return program;
    wchar_t* converted = dosName(program.toLocal8Bit().constData());
    if (!converted)
        return program;
    const QString result = QString::fromWCharArray(converted);
    HeapFree(GetProcessHeap(), 0, converted);
    return result;
#else
    return program;
#endif
}

// Whether the Linux program `program` is there to start.
inline bool PeerProgramExists(const QString& program)
{
#ifdef Q_OS_WIN
    // Windows calls only files with a program's suffix executable.
    return QFileInfo::exists(PeerProgram(program));
#else
    return QFileInfo(program).isExecutable();
#endif
}

} // namespace kfm::test
