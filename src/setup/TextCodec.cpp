#include "TextCodec.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <stdexcept>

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

// Without the code page (a Qt built without ICU) a file would be read or written as nothing at all;
// the command stops instead, before any file is replaced.
void requireValid(bool valid)
{
    if (!valid)
        throw std::runtime_error("the Windows-1252 code page is not available");
}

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
    QStringDecoder decoder("windows-1252", QStringConverter::Flag::Stateless);
    requireValid(decoder.isValid());
    return decoder;
}

QStringEncoder encoderFor(TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf8:
        return QStringEncoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    case TextEncoding::Utf16LE:
        return QStringEncoder(QStringConverter::Utf16LE, QStringConverter::Flag::Stateless);
    case TextEncoding::Utf16BE:
        return QStringEncoder(QStringConverter::Utf16BE, QStringConverter::Flag::Stateless);
    case TextEncoding::Ansi1252:
        break;
    }
    QStringEncoder encoder("windows-1252", QStringConverter::Flag::Stateless);
    requireValid(encoder.isValid());
    return encoder;
}

constexpr char Substitute = '\x1A';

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
    QStringDecoder decoder = decoderFor(encoding);
    return decoder.decode(body);
}

QByteArray EncodeText(const QString& text, TextEncoding encoding)
{
    QByteArray out;
    for (const Mark& mark : Marks)
        if (mark.encoding == encoding)
            out = mark.bytes;
    QStringEncoder encoder = encoderFor(encoding);
    if (encoding != TextEncoding::Ansi1252)
        return out + encoder.encode(text);
    // What the code page lacks becomes its default character '?', as Windows writes it; the converter
    // gives the control character SUB, which a board shows as garbage. The text is converted in runs
    // between its own SUBs and its lone surrogates, so that every SUB a run gives stands for a lacking
    // character, and one pass stays enough whatever the text holds.
    qsizetype runStart = 0;
    const auto convertRun = [&](qsizetype end) {
        if (end <= runStart)
            return;
        QByteArray run = encoder.encode(QStringView(text).sliced(runStart, end - runStart));
        run.replace(Substitute, '?');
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
        if (QChar::isHighSurrogate(unit) && i + 1 < size && QChar::isLowSurrogate(units[i + 1])) {
            ++i; // a pair stays in the run: the converter takes it as one character
            continue;
        }
        convertRun(i);
        out += unit == Substitute ? Substitute : '?'; // a lone surrogate is no character at all
        runStart = i + 1;
    }
    convertRun(size);
    return out;
}

} // namespace kfm
