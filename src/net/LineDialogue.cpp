/*
 * Routes libcurl's debug output into the dialogue: listen() installs OnDebug, which hands incoming
 * header bytes to received() and outgoing lines to sent(). received() buffers bytes into whole
 * lines for reply(), which blanks secrets, tracks encryption and refusals, then shows the line;
 * sent() records only the verb, so each reply is judged against the command before it.
 */
#include "LineDialogue.h"

#include "CurlEasy.h"
#include "shell/WithoutSecrets.h"

namespace kfm {

namespace {

// Only header traffic is passed on; payload and TLS data types are ignored.
int OnDebug(CURL*, curl_infotype type, char* data, size_t size, void* dialogue)
{
    if (type == CURLINFO_HEADER_IN)
        static_cast<LineDialogue*>(dialogue)->received(data, qsizetype(size));
    else if (type == CURLINFO_HEADER_OUT)
        static_cast<LineDialogue*>(dialogue)->sent(data, qsizetype(size));
    return 0;
}

} // namespace

LineDialogue::LineDialogue(Rules rules, QStringList secrets, QStringList accounts)
    : m_rules(std::move(rules)), m_secrets(std::move(secrets)), m_accounts(std::move(accounts))
{}

void LineDialogue::listen(CurlEasy& curl)
{
    curl.set(CURLOPT_DEBUGFUNCTION, &OnDebug);
    curl.set(CURLOPT_DEBUGDATA, this);
    curl.set(CURLOPT_VERBOSE, 1L); // curl calls the debug function only when verbose
}

QString LineDialogue::clean(const QString& text) const
{
    return WithoutSecrets(text, m_secrets, m_accounts);
}

void LineDialogue::show(const QString& line) const
{
    if (status)
        status(line);
}

void LineDialogue::received(const char* data, qsizetype size)
{
    // Replies may arrive split across calls or several at once; a tail without '\n' waits here.
    m_partial.append(data, size);
    qsizetype end;
    while ((end = m_partial.indexOf('\n')) >= 0) {
        reply(m_partial.left(end));
        m_partial.remove(0, end + 1);
    }
}

void LineDialogue::reply(QByteArray line)
{
    while (line.endsWith('\r'))
        line.chop(1);
    const QString text = clean(QString::fromUtf8(line));
    if (m_lastCommand == m_rules.encryptCommand && line.startsWith(m_rules.encryptedCode))
        m_encrypted = true;
    // "230-Welcome" continues a multi-line reply; "530 Login incorrect" is final and refused.
    const bool final = line.size() < 4 || line[3] == ' ';
    const bool refused = line.startsWith('4') || line.startsWith('5');
    if (final && refused && !(m_rules.keepFirstRefusal && !m_refusedCommand.isEmpty())) {
        m_refusedCommand = m_lastCommand;
        m_refusal = text;
    }
    show(text);
}

void LineDialogue::sent(const char* data, qsizetype size)
{
    qsizetype end = 0;
    // The verb ends at the first space, so "USER name\r\n" yields "USER" and the account is never
    // kept.
    while (end < size && data[end] != ' ' && data[end] != '\r' && data[end] != '\n')
        ++end;
    const QByteArray verb = QByteArray(data, end).toUpper();
    if (verb.isEmpty() || !m_rules.isCommand || !m_rules.isCommand(verb))
        return;
    m_lastCommand = verb;
    if (commandSent)
        commandSent(verb);
}

} // namespace kfm
