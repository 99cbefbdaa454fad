#pragma once

#include "setup/ParmStrings.h"
#include "setup/SetupData.h"
#include "setup/SetupFile.h"

#include <QByteArray>

#include <cstdio>
#include <cstdlib>

// A broken invariant is a finding: libFuzzer keeps the input once the process aborts.
#define FUZZ_CHECK(condition)                                                                                          \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            std::fprintf(stderr, "invariant broken at %s:%d: %s\n", __FILE__, __LINE__, #condition);                   \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (false)

namespace kfm::fuzz {

inline QByteArray Bytes(const std::uint8_t* data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// A setup file read as "File Open" reads it, into the data of a program just started.
inline bool ReadSetup(const QByteArray& bytes, SetupData& data, ParmStrings& strings)
{
    ClearData(data);
    return !ReadSetupBytes(bytes, data, strings).has_value();
}

// The lines the window would save for the data, and their bytes in the encoding given.
inline QStringList SavedLines(const SetupData& data)
{
    ParmStrings strings;
    CreateStringListData(data, strings);
    return strings.lines;
}
inline QByteArray SavedBytes(const SetupData& data, TextEncoding encoding)
{
    return EncodeSetupLines(ParmStrings{SavedLines(data), encoding});
}

} // namespace kfm::fuzz
