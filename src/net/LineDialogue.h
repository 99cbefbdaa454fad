#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace kfm {

class CurlEasy;

// The command and reply dialogue of a line protocol (SMTP, FTP) as libcurl's debug output shows it.
// Each server reply line goes to the status as it arrives, the login blanked out. Of what the client
// sends only the command's verb is looked at and kept, never the rest of the line: that carries the
// account and the password. What the transports' error texts need is kept: the last command, whether
// the server agreed to encrypt, and a refusal (a final 4xx or 5xx reply) with the command it answered.
class LineDialogue final
{
public:
    struct Rules
    {
        // Whether the first word of a sent line is a command; other lines (a login dialogue's
        // base64) leave the last command as it was.
        bool (*isCommand)(const QByteArray& verb) = nullptr;
        QByteArray encryptCommand; // the command that asks for TLS
        QByteArray encryptedCode;  // and the reply code that grants it
        // The first refusal is what ended an SMTP send, and the QUIT after it must not hide it; an
        // FTP client retries (EPSV, then PASV), so there the last one is what counts.
        bool keepFirstRefusal = false;
    };

    LineDialogue(Rules rules, QStringList secrets, QStringList accounts);

    // Each line shown, in order: the server's replies and the transport's own notices.
    std::function<void(const QString& line)> status;
    // Each command verb as it goes out, before any reply to it.
    std::function<void(const QByteArray& verb)> commandSent;

    // Lets curl's debug output on `curl` reach this dialogue, which must outlive the transfer.
    void listen(CurlEasy& curl);
    // What the debug output hands over: bytes the server sent, one line the client sent.
    void received(const char* data, qsizetype size);
    void sent(const char* data, qsizetype size);

    // `text` without the password, and without the account where it stands as a name.
    QString clean(const QString& text) const;
    void show(const QString& line) const;

    const QByteArray& lastCommand() const { return m_lastCommand; }
    const QByteArray& refusedCommand() const { return m_refusedCommand; }
    const QString& refusal() const { return m_refusal; }
    bool encrypted() const { return m_encrypted; }

private:
    void reply(QByteArray line);

    const Rules m_rules;
    const QStringList m_secrets;
    const QStringList m_accounts;
    QByteArray m_partial; // a reply line still without its end
    QByteArray m_lastCommand;
    QByteArray m_refusedCommand;
    QString m_refusal;
    bool m_encrypted = false;
};

} // namespace kfm
