#include "SmtpTransport.h"

#include "Base64FileReader.h"
#include "CurlEasy.h"
#include "LineDialogue.h"
#include "MailHeaders.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QUuid>

#include <memory>
#include <vector>

namespace kfm {

namespace {

const char* const AttachmentUnreadable = "The attachment %1 cannot be read (%2).";
const char* const AttachmentReadFailed = "The attachment %1 could not be read while the mail was sent (%2: %3).";
const char* const AttachmentChanged = "The attachment %1 changed in size while the mail was sent (%2).";
const char* const NoRecipient = "The message has no recipient.";
const char* const NoCurl = "The mail could not be prepared (libcurl did not start).";
const char* const MimeFailed = "The mail could not be prepared (%1).";

// What a 4xx/5xx reply refuses, by the command it answers.
const char* RefusalFor(const QByteArray& command)
{
    if (command == "AUTH")
        return "The server refused the account or the password";
    if (command == "MAIL")
        return "The server refused the sender";
    if (command == "RCPT")
        return "The server refused a recipient";
    if (command == "DATA")
        return "The server refused the message";
    if (command == "STARTTLS")
        return "The server refused to encrypt the connection";
    return nullptr;
}

// Only these verbs are commands: the lines of a login dialogue are base64, which can look like one.
bool IsSmtpCommand(const QByteArray& verb)
{
    static const QByteArrayList Verbs{"EHLO", "HELO", "STARTTLS", "AUTH", "MAIL", "RCPT",
                                      "DATA", "QUIT", "RSET",     "NOOP", "VRFY"};
    return Verbs.contains(verb);
}

struct SlistFree
{
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using Slist = std::unique_ptr<curl_slist, SlistFree>;

struct MimeFree
{
    void operator()(curl_mime* mime) const { curl_mime_free(mime); }
};
using Mime = std::unique_ptr<curl_mime, MimeFree>;

void Append(Slist& list, const QByteArray& line)
{
    if (curl_slist* grown = curl_slist_append(list.get(), line.constData())) {
        (void)list.release();
        list.reset(grown);
    }
}

QByteArray Envelope(const QString& address)
{
    return '<' + WithoutLineBreaks(address).trimmed().toUtf8() + '>';
}

QByteArray MessageId(const QString& sender)
{
    QByteArray domain;
    for (const char c : sender.section('@', -1).toLatin1())
        if (QChar::isLetterOrNumber(uchar(c)) || c == '.' || c == '-')
            domain += c;
    if (!sender.contains('@') || domain.isEmpty())
        domain = "localhost";
    return '<' + QUuid::createUuid().toByteArray(QUuid::WithoutBraces) + '@' + domain + '>';
}

// One send: the curl handle, what it points to, and what the server's replies have shown so far.
class SmtpSession final
{
public:
    SmtpSession(const MailServer& server, const MailTransport::Events& events)
        : m_server(server), m_events(events), m_dialogue({.isCommand = IsSmtpCommand,
                                                          .encryptCommand = "STARTTLS",
                                                          .encryptedCode = "220",
                                                          .keepFirstRefusal = true},
                                                         {server.password}, {server.userName})
    {
        m_dialogue.status = m_events.status;
        m_dialogue.commandSent = [this](const QByteArray& verb) { noticeBeforeLogin(verb); };
    }

    QString send(const MailMessage& message)
    {
        if (m_events.cancelled && m_events.cancelled())
            return CurlEasy::CancelledText;
        // Each file is opened and its size taken now: what is sent must be that whole file.
        for (const MailAttachment& attachment : message.attachments) {
            auto reader = std::make_unique<Base64FileReader>(attachment.path);
            if (!QFileInfo(attachment.path).isFile() || !reader->open())
                return clean(
                    QString(AttachmentUnreadable).arg(attachment.name, QDir::toNativeSeparators(attachment.path)));
            m_attachments.push_back({attachment, std::move(reader)});
        }
        if (message.to.isEmpty())
            return NoRecipient;
        if (!m_curl.valid())
            return NoCurl;
        if (const QString error = m_curl.addCaFile(m_server.caFile); !error.isEmpty())
            return clean(error);
        if (const QString error = buildMessage(message); !error.isEmpty())
            return clean(error);
        setOptions(message);
        const CURLcode code = m_curl.perform();
        if (code != CURLE_OK)
            if (const QString broken = attachmentFailure(); !broken.isEmpty())
                return clean(broken);
        return clean(code == CURLE_OK ? QString() : failure(code));
    }

private:
    struct Attachment
    {
        MailAttachment file;
        std::unique_ptr<Base64FileReader> reader;
    };

    QString clean(const QString& text) const { return m_dialogue.clean(text); }

    void setOptions(const MailMessage& message)
    {
        QString host = m_server.host.trimmed();
        if (host.contains(':') && !host.startsWith('['))
            host = '[' + host + ']'; // an IPv6 address
        // curl copies every text option, so temporaries do.
        m_curl.set(CURLOPT_URL, QString("smtp://%1:%2").arg(host).arg(m_server.port).toUtf8().constData());
        m_curl.set(CURLOPT_PROTOCOLS_STR, "smtp");
        // The login goes through its own options: a URL may end up in a log, these never do.
        if (!m_server.userName.isEmpty()) {
            m_curl.set(CURLOPT_USERNAME, m_server.userName.toUtf8().constData());
            m_curl.set(CURLOPT_PASSWORD, m_server.password.toUtf8().constData());
        }
        long useSsl = CURLUSESSL_ALL;
        if (m_server.encryption == MailEncryption::StartTlsIfOffered)
            useSsl = CURLUSESSL_TRY;
        else if (m_server.encryption == MailEncryption::None)
            useSsl = CURLUSESSL_NONE;
        m_curl.set(CURLOPT_USE_SSL, useSsl);
        m_curl.setTimeouts(m_server.connectTimeoutSeconds, m_server.stallTimeoutSeconds);
        m_curl.setCancelled(m_events.cancelled);

        m_curl.set(CURLOPT_MAIL_FROM, Envelope(message.from.address).constData());
        for (const MailAddress& to : message.to)
            Append(m_recipients, Envelope(to.address));
        m_curl.set(CURLOPT_MAIL_RCPT, m_recipients.get());
        m_curl.set(CURLOPT_HTTPHEADER, m_headers.get());
        m_curl.set(CURLOPT_MIMEPOST, m_mime.get());
        // Sends are full TLS records as soon as each read fills the buffer; past 512 KB a larger one
        // saved no time on loopback and only cost memory.
        m_curl.set(CURLOPT_UPLOAD_BUFFERSIZE, 512L * 1024);
        // One connection per send: the QUIT goes out within perform(), while the callbacks still live.
        m_curl.set(CURLOPT_FORBID_REUSE, 1L);
        m_dialogue.listen(m_curl);
    }

    QString buildMessage(const MailMessage& message)
    {
        Append(m_headers, "Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1());
        Append(m_headers, "From: " + Mailbox(message.from));
        Append(m_headers, "To: " + MailboxList(message.to));
        Append(m_headers, "Subject: " + HeaderText(message.subject));
        Append(m_headers, "Message-ID: " + MessageId(message.from.address));

        m_mime.reset(curl_mime_init(m_curl.handle()));
        curl_mimepart* text = curl_mime_addpart(m_mime.get());
        if (!text)
            return QString(MimeFailed).arg("no memory");
        // Base64 keeps every byte of the body, its CR LF pairs and lone dots included.
        const QByteArray body = message.body.toUtf8();
        CURLcode code = curl_mime_data(text, body.constData(), size_t(body.size()));
        if (code == CURLE_OK)
            code = curl_mime_type(text, "text/plain; charset=UTF-8");
        if (code == CURLE_OK)
            code = curl_mime_encoder(text, "base64");
        for (const Attachment& attachment : m_attachments) {
            if (code != CURLE_OK)
                break;
            code = addAttachment(attachment);
        }
        return code == CURLE_OK ? QString() : QString(MimeFailed).arg(curl_easy_strerror(code));
    }

    CURLcode addAttachment(const Attachment& attachment)
    {
        curl_mimepart* part = curl_mime_addpart(m_mime.get());
        if (!part)
            return CURLE_OUT_OF_MEMORY;
        // Not curl_mime_filedata with curl's base64 encoder: that one reads 256 bytes of the file at a
        // time, and curl sends each few hundred encoded bytes on their own. The reader fills whole
        // upload buffers with the same lines; its header says they are base64.
        Base64FileReader* reader = attachment.reader.get();
        // curl never reads a part it knows to be empty, and only a read notices a file that has grown
        // since: an empty one goes in with no size, so that curl reads it to its end.
        const curl_off_t size = reader->encodedSize() > 0 ? reader->encodedSize() : -1;
        CURLcode code = curl_mime_data_cb(part, size, &SmtpSession::onAttachmentRead, &SmtpSession::onAttachmentSeek,
                                          nullptr, reader);
        if (code == CURLE_OK)
            code = curl_mime_type(part, "application/octet-stream");
        const QString name =
            attachment.file.name.isEmpty() ? QFileInfo(attachment.file.path).fileName() : attachment.file.name;
        Slist headers;
        Append(headers, AttachmentDisposition(name));
        Append(headers, "Content-Transfer-Encoding: base64");
        if (code == CURLE_OK)
            code = curl_mime_headers(part, headers.get(), 1);
        if (code == CURLE_OK)
            (void)headers.release();
        return code;
    }

    static size_t onAttachmentRead(char* buffer, size_t size, size_t count, void* reader)
    {
        const qint64 got = static_cast<Base64FileReader*>(reader)->read(buffer, qint64(size * count));
        return got < 0 ? CURL_READFUNC_ABORT : size_t(got);
    }

    static int onAttachmentSeek(void* reader, curl_off_t offset, int origin)
    {
        const bool start = offset == 0 && origin == SEEK_SET;
        return start && static_cast<Base64FileReader*>(reader)->rewind() ? CURL_SEEKFUNC_OK : CURL_SEEKFUNC_FAIL;
    }

    // Why an attachment ended the send, if one did.
    QString attachmentFailure() const
    {
        for (const Attachment& attachment : m_attachments) {
            const QString path = QDir::toNativeSeparators(attachment.file.path);
            switch (attachment.reader->failure()) {
            case Base64FileReader::Failure::Unreadable:
                return QString(AttachmentReadFailed).arg(attachment.file.name, path, attachment.reader->errorString());
            case Base64FileReader::Failure::Changed:
                return QString(AttachmentChanged).arg(attachment.file.name, path);
            case Base64FileReader::Failure::None:
                break;
            }
        }
        return {};
    }

    // The warning goes out before the login or the message it is about.
    void noticeBeforeLogin(const QByteArray& verb)
    {
        if ((verb != "AUTH" && verb != "MAIL") || m_noticeGiven || m_server.encryption == MailEncryption::Required)
            return;
        m_noticeGiven = true;
        if (m_server.encryption == MailEncryption::None)
            m_dialogue.show(CurlSmtpTransport::EncryptionOffNotice);
        else if (!m_dialogue.encrypted())
            m_dialogue.show(CurlSmtpTransport::NotEncryptedNotice);
    }

    QString failure(CURLcode code) const
    {
        const bool byReply = code == CURLE_SEND_ERROR || code == CURLE_WEIRD_SERVER_REPLY ||
                             code == CURLE_LOGIN_DENIED || code == CURLE_REMOTE_ACCESS_DENIED ||
                             code == CURLE_USE_SSL_FAILED;
        if (byReply)
            if (const char* what = RefusalFor(m_dialogue.refusedCommand()))
                return QString("%1 (%2).").arg(what, m_dialogue.refusal());
        return m_curl.errorText(code);
    }

    const MailServer& m_server;
    const MailTransport::Events& m_events;
    LineDialogue m_dialogue;
    std::vector<Attachment> m_attachments; // the mime's parts read from these
    Slist m_recipients;
    Slist m_headers;
    Mime m_mime;
    CurlEasy m_curl; // declared last: cleaned up first, before the lists and the mime it points to
    bool m_noticeGiven = false;
};

} // namespace

QString CurlSmtpTransport::send(const MailServer& server, const MailMessage& message, const Events& events)
{
    return SmtpSession(server, events).send(message);
}

} // namespace kfm
