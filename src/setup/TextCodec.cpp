#include "TextCodec.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <stdexcept>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace kfm {

namespace {

struct Mark
{
    TextEncoding encoding;
    QByteArray bytes;
};

const Mark Marks[] = {
    {TextEncoding::Utf8, QByteArray("\xEF\xBB\xBF", 3)},
    {TextEncoding::Utf16LE, QByteArray("\xFF\xFE", 2)},
    {TextEncoding::Utf16BE, QByteArray("\xFE\xFF", 2)},
};

constexpr char Substitute = '\x1A';

// "ANSI" is what Windows calls the system's 8-bit code page; a setup file from a Central-European PC
// is in 1250, not 1252. On Windows that is the system's own code page (Qt without ICU names no code
// pages there); elsewhere the files come from Western PCs, and 1252 is named.
//
// AnsiEncoder converts a run of text in which every character is one of the basic plane and none is a
// SUB; what the code page lacks becomes '?', its default character, as Windows writes it.
#ifdef Q_OS_WIN
QStringDecoder ansiDecoder()
{
    return QStringDecoder(QStringConverter::System, QStringConverter::Flag::Stateless);
}

class AnsiEncoder
{
public:
    QByteArray operator()(QStringView run) const
    {
        const auto* wide = reinterpret_cast<const wchar_t*>(run.utf16());
        const int length = int(run.size());
        // Without best fit: a lacking 'Ω' must not become an 'O' that reads as something else.
        DWORD flags = WC_NO_BEST_FIT_CHARS;
        const char* fallback = "?";
        int size = WideCharToMultiByte(CP_ACP, flags, wide, length, nullptr, 0, fallback, nullptr);
        if (size == 0 && GetLastError() == ERROR_INVALID_FLAGS) { // UTF-8 as the system code page lacks nothing
            flags = 0;
            fallback = nullptr;
            size = WideCharToMultiByte(CP_ACP, flags, wide, length, nullptr, 0, nullptr, nullptr);
        }
        QByteArray bytes(size, Qt::Uninitialized);
        WideCharToMultiByte(CP_ACP, flags, wide, length, bytes.data(), size, fallback, nullptr);
        return bytes;
    }
};
#else
// Without the code page (a Qt built without ICU) a file would be read or written as nothing at all;
// the command stops instead, before any file is replaced.
void requireValid(bool valid)
{
    if (!valid)
        throw std::runtime_error("the Windows-1252 code page is not available");
}

QStringDecoder ansiDecoder()
{
    QStringDecoder decoder("windows-1252", QStringConverter::Flag::Stateless);
    requireValid(decoder.isValid());
    return decoder;
}

class AnsiEncoder
{
public:
    AnsiEncoder() { requireValid(m_encoder.isValid()); }
    QByteArray operator()(QStringView run)
    {
        // The converter gives the control character SUB for what it lacks, which a board shows as
        // garbage; the run holds no SUB of its own, so every one stands for a lacking character.
        QByteArray bytes = m_encoder.encode(run);
        bytes.replace(Substitute, '?');
        return bytes;
    }

private:
    QStringEncoder m_encoder{"windows-1252", QStringConverter::Flag::Stateless};
};
#endif

QStringDecoder decoderFor(TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf8:
        return QStringDecoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    case TextEncoding::Utf16LE:
        return QStringDecoder(QStringConverter::Utf16LE, QStringConverter::Flag::Stateless);
    case TextEncoding::Utf16BE:
        return QStringDecoder(QStringConverter::Utf16BE, QStringConverter::Flag::Stateless);
    case TextEncoding::Ansi1252:
        break;
    }
    return ansiDecoder();
}

// The Unicode encodings; the ANSI code page goes through AnsiEncoder.
QStringEncoder unicodeEncoderFor(TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf16LE:
        return QStringEncoder(QStringConverter::Utf16LE, QStringConverter::Flag::Stateless);
    case TextEncoding::Utf16BE:
        return QStringEncoder(QStringConverter::Utf16BE, QStringConverter::Flag::Stateless);
    case TextEncoding::Utf8:
    case TextEncoding::Ansi1252:
        break;
    }
    return QStringEncoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
}

} // namespace

QString DecodeText(const QByteArray& bytes, TextEncoding& encoding)
{
    encoding = TextEncoding::Ansi1252;
    QByteArrayView body(bytes);
    for (const Mark& mark : Marks) {
        if (bytes.startsWith(mark.bytes)) {
            encoding = mark.encoding;
            body = body.sliced(mark.bytes.size());
            break;
        }
    }
    // Text in plain ASCII, as most of it is, reads the same in the code page: no converter needed.
    if (encoding == TextEncoding::Ansi1252 &&
        std::all_of(body.begin(), body.end(), [](char c) { return (uchar(c) & 0x80) == 0; }))
        return QString::fromLatin1(body);
    QStringDecoder decoder = decoderFor(encoding);
    return decoder.decode(body);
}

QByteArray EncodeText(const QString& text, TextEncoding encoding)
{
    QByteArray out;
    for (const Mark& mark : Marks)
        if (mark.encoding == encoding)
            out = mark.bytes;
    if (encoding != TextEncoding::Ansi1252)
        return out + unicodeEncoderFor(encoding).encode(text);
    // The text is converted in runs between its own SUBs and its characters beyond the basic plane
    // (which no ANSI code page holds), so that one pass stays enough whatever the text holds.
    AnsiEncoder encode;
    qsizetype runStart = 0;
    const auto convertRun = [&](qsizetype end) {
        if (end <= runStart)
            return;
        QByteArray run = encode(QStringView(text).sliced(runStart, end - runStart));
        if (out.isEmpty())
            out = std::move(run); // the common case, one run: no copy
        else
            out += run;
    };
    const auto* units = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = units[i];
        if (unit != Substitute && !QChar::isSurrogate(unit))
            continue;
        convertRun(i);
        // A pair is one character the code page lacks; a lone surrogate is no character at all.
        if (QChar::isHighSurrogate(unit) && i + 1 < size && QChar::isLowSurrogate(units[i + 1]))
            ++i;
        out += unit == Substitute ? Substitute : '?';
        runStart = i + 1;
    }
    convertRun(size);
    return out;
}

} // namespace kfm
