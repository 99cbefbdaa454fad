// The mail the eMail Files page composes, on any settings, computer name, note and file names: no
// header field of it can carry a line break, the note's lines end in CR LF, the attachments are the
// ticked files in list order, and every header value the sender writes is 7-bit lines of legal
// length that decode back to the text it was given (less its line breaks).
//
// The input is NUL-separated UTF-8 fields: computer name, sender address, the two recipients' names
// and addresses, file version, folder, note, a byte of ticks, then the listed file names.

#include "FuzzCheck.h"
#include "mail/MailCompose.h"
#include "net/MailHeaders.h"

#include <QRegularExpression>

using namespace kfm;
using namespace kfm::fuzz;

namespace {

constexpr qsizetype LineLimit = 998;

bool HasLineBreak(const QString& text)
{
    return text.contains(u'\r') || text.contains(u'\n');
}

// A header value's lines without their CR LF: only CR LF followed by a blank breaks a line, and each
// line is within the limit.
QByteArrayList Unfolded(const QByteArray& value)
{
    QByteArrayList lines = value.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArray& line = lines[i];
        if (i + 1 < lines.size()) {
            FUZZ_CHECK(line.endsWith('\r'));
            line.chop(1);
        }
        if (i > 0)
            FUZZ_CHECK(line.startsWith(' '));
        FUZZ_CHECK(!line.contains('\r') && line.size() <= LineLimit);
    }
    return lines;
}

QByteArray Printable(const QByteArray& text)
{
    for (const char c : text)
        FUZZ_CHECK(c >= 0x20 && c < 0x7f);
    return text;
}

// The text of encoded words "=?UTF-8?B?...?=" folded with CR LF blank, each at most 75 characters and
// each whole UTF-8 characters.
QString DecodedWords(const QByteArray& value)
{
    static const QRegularExpression Word(QStringLiteral("^ ?(=\\?UTF-8\\?B\\?([A-Za-z0-9+/=]+)\\?=)$"));
    QByteArray utf8;
    for (const QByteArray& line : Unfolded(value)) {
        const QRegularExpressionMatch m = Word.match(QString::fromLatin1(Printable(line)));
        FUZZ_CHECK(m.hasMatch() && m.capturedLength(1) <= 75);
        const QByteArray word = QByteArray::fromBase64(m.captured(2).toLatin1());
        FUZZ_CHECK(QString::fromUtf8(word).toUtf8() == word);
        utf8 += word;
    }
    return QString::fromUtf8(utf8);
}

QString Unquoted(const QByteArray& quoted)
{
    FUZZ_CHECK(quoted.size() >= 2 && quoted.startsWith('"') && quoted.endsWith('"'));
    QByteArray out;
    for (qsizetype i = 1; i + 1 < quoted.size(); ++i) {
        char c = quoted.at(i);
        FUZZ_CHECK(c != '"');
        if (c == '\\') {
            ++i;
            FUZZ_CHECK(i + 1 < quoted.size());
            c = quoted.at(i);
            FUZZ_CHECK(c == '\\' || c == '"');
        }
        out += c;
    }
    return QString::fromLatin1(out);
}

void CheckText(const QString& text)
{
    const QByteArray value = HeaderText(text);
    const QString clean = WithoutLineBreaks(text);
    if (!value.startsWith("=?"))
        FUZZ_CHECK(QString::fromLatin1(Printable(value)) == clean && value.size() <= LineLimit - 10);
    else
        FUZZ_CHECK(DecodedWords(value) == clean);
}

void CheckMailbox(const MailAddress& address)
{
    const QByteArray box = Mailbox(address);
    const QByteArray addr = WithoutLineBreaks(address.address).trimmed().toUtf8();
    const QString name = WithoutLineBreaks(address.displayName);
    if (name.isEmpty()) {
        FUZZ_CHECK(box == addr);
        return;
    }
    FUZZ_CHECK(box.endsWith(" <" + addr + '>'));
    const QByteArray shown = box.left(box.size() - addr.size() - 3);
    FUZZ_CHECK((shown.startsWith('"') ? Unquoted(Printable(shown)) : DecodedWords(shown)) == name);
}

void CheckDisposition(const QString& fileName)
{
    const QString name = WithoutLineBreaks(fileName);
    const QByteArrayList lines = Unfolded(AttachmentDisposition(fileName));
    FUZZ_CHECK(lines.size() >= 3 && lines.first() == "Content-Disposition: attachment;");
    static const QRegularExpression Section(QStringLiteral("^ filename\\*(?:(\\d+)\\*)?=(UTF-8'')?([^;\"]*);$"));
    static const QRegularExpression CutTriplet(QStringLiteral("%(?![0-9A-F]{2})"));
    QByteArray encoded;
    for (qsizetype i = 1; i + 1 < lines.size(); ++i) {
        const QRegularExpressionMatch m = Section.match(QString::fromLatin1(Printable(lines.at(i))));
        FUZZ_CHECK(m.hasMatch());
        FUZZ_CHECK(m.captured(1).isEmpty() == (lines.size() == 3) && (i == 1) == !m.captured(2).isEmpty());
        if (!m.captured(1).isEmpty())
            FUZZ_CHECK(m.captured(1).toInt() == i - 1);
        // A reader may decode each section alone: no %XX triplet or character is cut.
        const QByteArray section = m.captured(3).toLatin1();
        const QByteArray bytes = QByteArray::fromPercentEncoding(section);
        FUZZ_CHECK(!m.captured(3).contains(CutTriplet));
        FUZZ_CHECK(QString::fromUtf8(bytes).toUtf8() == bytes);
        encoded += section;
    }
    FUZZ_CHECK(QString::fromUtf8(QByteArray::fromPercentEncoding(encoded)) == name);
    const QByteArray last = lines.last();
    FUZZ_CHECK(last.startsWith(" filename="));
    FUZZ_CHECK(Unquoted(Printable(last.mid(10))).size() == name.toUcs4().size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QStringList fields = QString::fromUtf8(Bytes(data, size)).split(QChar(0));
    while (fields.size() < 10)
        fields.append(QString());
    tMailProfile profile;
    profile.SenderAddress = fields.at(1);
    profile.MailRecipients[0] = {fields.at(2), fields.at(3)};
    profile.MailRecipients[1] = {fields.at(4), fields.at(5)};
    MailPageState page;
    page.folder = fields.at(7);
    page.note = fields.at(8);
    const uint ticks = fields.at(9).isEmpty() ? 0u : fields.at(9).at(0).unicode();
    page.recipients = {(ticks & 1) != 0, (ticks & 2) != 0};
    page.listedFiles = fields.mid(10);
    for (qsizetype i = 0; i < page.listedFiles.size(); ++i)
        page.ticked.append(i < 14 ? (ticks >> (i + 2) & 1) != 0 : true);

    const MailMessage message = MailCompose::Compose(page, profile, fields.at(0), fields.at(6));
    FUZZ_CHECK(!HasLineBreak(message.from.displayName) && !HasLineBreak(message.from.address));
    FUZZ_CHECK(!HasLineBreak(message.subject));
    FUZZ_CHECK(message.to.size() == qsizetype(page.recipients[0]) + qsizetype(page.recipients[1]));
    for (const MailAddress& to : message.to)
        FUZZ_CHECK(!HasLineBreak(to.displayName) && !HasLineBreak(to.address));
    qsizetype attachment = 0;
    for (qsizetype i = 0; i < page.listedFiles.size(); ++i) {
        if (!page.ticked.at(i))
            continue;
        FUZZ_CHECK(attachment < message.attachments.size());
        FUZZ_CHECK(message.attachments.at(attachment++).name == MailCompose::HeaderSafe(page.listedFiles.at(i)));
    }
    FUZZ_CHECK(attachment == message.attachments.size());

    const QString note = MailCompose::NoteText(page.note);
    FUZZ_CHECK(MailCompose::NoteText(note) == note);
    static const QRegularExpression BareLineEnd(QStringLiteral("\\r(?!\\n)|(?<!\\r)\\n"));
    FUZZ_CHECK(!note.contains(BareLineEnd));
    if (!page.note.isEmpty())
        FUZZ_CHECK(message.body.contains(note));

    CheckText(message.subject);
    CheckText(page.note); // any text at all, line breaks and all, as a subject
    CheckMailbox(message.from);
    CheckMailbox({page.note, fields.at(1)});
    for (const MailAddress& to : message.to)
        CheckMailbox(to);
    for (const MailAttachment& a : message.attachments)
        CheckDisposition(a.name);
    CheckDisposition(page.note);
    return 0;
}
