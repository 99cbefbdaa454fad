#include "MailHeaders.h"

#include <QByteArrayList>

#include <algorithm>

namespace kfm {

namespace {

constexpr const char* Fold = "\r\n ";
// Keeps an encoded word within RFC 2047's 75 characters: 12 for "=?UTF-8?B?" and "?=", and 60 of
// base64 for 45 bytes of text.
constexpr qsizetype WordBytes = 45;
// Long enough for any sane subject on one line, well below the 998 a line may hold.
constexpr qsizetype PlainLimit = 900;
// RFC 2231 values longer than this are cut into numbered continuations on lines of their own.
constexpr qsizetype SectionChars = 60;

// Plain printable ASCII that no reader could take for an encoded word, with nothing at either end
// that a reader might trim.
bool IsPlain(const QString& text)
{
    if (text.size() > PlainLimit || text.contains(QLatin1String("=?")) || text.startsWith(' ') || text.endsWith(' '))
        return false;
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7f; });
}

// The %XX at `at` stands for a byte inside a UTF-8 sequence rather than at its start.
bool IsContinuation(const QByteArray& encoded, qsizetype at)
{
    if (encoded[at] != '%' || at + 2 >= encoded.size())
        return false;
    const int byte = encoded.mid(at + 1, 2).toInt(nullptr, 16);
    return byte >= 0x80 && byte < 0xC0;
}

QByteArray EncodedWords(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    QByteArrayList words;
    for (qsizetype start = 0; start < utf8.size();) {
        qsizetype end = std::min(start + WordBytes, utf8.size());
        // A word holds whole characters only: back up to the first byte of a UTF-8 sequence.
        while (end < utf8.size() && end > start + 1 && (uchar(utf8[end]) & 0xC0) == 0x80)
            --end;
        words << "=?UTF-8?B?" + utf8.mid(start, end - start).toBase64() + "?=";
        start = end;
    }
    return words.join(Fold);
}

QByteArray Quoted(const QString& plain)
{
    QByteArray out = plain.toLatin1();
    out.replace('\\', "\\\\").replace('"', "\\\"");
    return '"' + out + '"';
}

} // namespace

QString WithoutLineBreaks(QString text)
{
    text.remove('\r');
    text.remove('\n');
    return text;
}

QByteArray HeaderText(const QString& text)
{
    const QString clean = WithoutLineBreaks(text);
    return IsPlain(clean) ? clean.toLatin1() : EncodedWords(clean);
}

QByteArray Mailbox(const MailAddress& address)
{
    const QByteArray addr = WithoutLineBreaks(address.address).trimmed().toUtf8();
    const QString name = WithoutLineBreaks(address.displayName);
    if (name.isEmpty())
        return addr;
    return (IsPlain(name) ? Quoted(name) : EncodedWords(name)) + " <" + addr + '>';
}

QByteArray MailboxList(const QList<MailAddress>& addresses)
{
    QByteArrayList boxes;
    for (const MailAddress& address : addresses)
        boxes << Mailbox(address);
    return boxes.join(QByteArray(",") + Fold);
}

QByteArray AttachmentDisposition(const QString& fileName)
{
    const QString name = WithoutLineBreaks(fileName);
    // RFC 2231 attr-chars stay as they are; everything else, every byte of UTF-8 included, is %XX.
    const QByteArray encoded = name.toUtf8().toPercentEncoding("!#$&+^`|");
    QByteArray header = "Content-Disposition: attachment;";
    if (encoded.size() <= SectionChars) {
        header += Fold + QByteArray("filename*=UTF-8''") + encoded + ';';
    } else {
        int section = 0;
        for (qsizetype start = 0; start < encoded.size(); ++section) {
            qsizetype end = std::min(start + SectionChars, encoded.size());
            // Never cut a %XX triplet, nor a character: readers may decode each section alone.
            if (end < encoded.size() && encoded[end - 1] == '%')
                end -= 1;
            else if (end < encoded.size() && encoded[end - 2] == '%')
                end -= 2;
            while (end < encoded.size() && end - start > 12 && IsContinuation(encoded, end))
                end -= 3;
            header += Fold + QByteArray("filename*") + QByteArray::number(section) +
                      "*=" + (section == 0 ? "UTF-8''" : "") + encoded.mid(start, end - start) + ';';
            start = end;
        }
    }
    QString fallback;
    for (const char32_t c : name.toUcs4())
        fallback += (c >= 0x20 && c < 0x7f) ? QChar(char16_t(c)) : QChar('_');
    return header + Fold + "filename=" + Quoted(fallback);
}

} // namespace kfm
