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
    const QByteArray body = encoder.encode(text);
    if (encoding != TextEncoding::Ansi1252 || !body.contains(Substitute))
        return out + body;
    // What the code page lacks becomes its default character '?', as Windows writes it; the converter
    // would give the control character SUB, which a board shows as garbage.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString character = text.mid(i, length);
        const QByteArray encoded = encoder.encode(character);
        const bool lacking = encoded == QByteArray(1, Substitute) && character != QChar(Substitute);
        out += lacking ? QByteArray("?") : encoded;
        i += length - 1;
    }
    return out;
}

} // namespace kfm
