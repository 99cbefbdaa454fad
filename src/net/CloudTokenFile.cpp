/*
 * Encodes the store's tokens as a small INI-style text and decodes them back; the keychain classes
 * use the same text. load reads the file at the fixed path, and save writes it through QSaveFile.
 * Each failure of save returns one sentence naming the path, and an empty string means success.
 */
#include "CloudTokenFile.h"

#include "shell/FileWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace kfm {

namespace {

const char* const Section = "[KLV_DropBox]";
const char* const NotStored = "The store's tokens could not be saved in %1 (%2).";
const char* const NoFolder = "the folder cannot be made";
const char* const BadCharacters = "they contain line breaks";

constexpr QFileDevice::Permissions UserOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions Others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

// Rejects any control character (below 0x20, and 0x7f), because a line break inside a value would
// end its key=value line early when decode splits the text.
bool Storable(const QString& value)
{
    for (const QChar c : value)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    return true;
}

} // namespace

CloudTokenFile::CloudTokenFile(QString path) : m_path(path.isEmpty() ? defaultPath() : std::move(path)) {}

QString CloudTokenFile::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Kelvor/KelvorFirmwareManager-tokens.ini");
}

QByteArray CloudTokenFile::encode(const CloudTokens& tokens)
{
    QByteArray text = QByteArray(Section) + '\n';
    text += "AccessToken=" + tokens.accessToken.toUtf8() + '\n';
    // An invalid time writes no line, so decode leaves accessExpires invalid; the UTC form with
    // milliseconds is what decode's ISODateWithMs parse reads back.
    if (tokens.accessExpires.isValid())
        text += "AccessExpires=" + tokens.accessExpires.toUTC().toString(Qt::ISODateWithMs).toUtf8() + '\n';
    text += "RefreshToken=" + tokens.refreshToken.toUtf8() + '\n';
    return text;
}

bool CloudTokenFile::decode(const QByteArray& text, CloudTokens& tokens)
{
    CloudTokens read;
    bool inSection = false;
    // Each line is trimmed, so CR LF endings read the same as LF. Only key=value lines under the
    // exact section header count, and a later duplicate key overwrites an earlier one.
    for (const QByteArray& raw : text.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith('[')) {
            inSection = line == Section;
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        // equals <= 0 skips lines with no '=' and lines with an empty key, such as "=abc".
        if (!inSection || equals <= 0)
            continue;
        const QByteArray key = line.left(equals).trimmed();
        const QString value = QString::fromUtf8(line.mid(equals + 1).trimmed());
        if (key == "AccessToken")
            read.accessToken = value;
        else if (key == "AccessExpires")
            read.accessExpires = QDateTime::fromString(value, Qt::ISODateWithMs).toUTC();
        else if (key == "RefreshToken")
            read.refreshToken = value;
    }
    // With neither token found, `tokens` stays as it was; an expiry time alone is not enough.
    if (read.accessToken.isEmpty() && read.refreshToken.isEmpty())
        return false;
    tokens = read;
    return true;
}

bool CloudTokenFile::load(CloudTokens& tokens)
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // A copy made by hand or by an older run may be readable by others: close that at once.
    if (file.permissions() & Others)
        file.setPermissions(UserOnly);
    // At most 64 KiB is read, and anything beyond that is ignored.
    return decode(file.read(64 * 1024), tokens);
}

QString CloudTokenFile::save(const CloudTokens& tokens)
{
    const QString shown = QDir::toNativeSeparators(m_path);
    if (!Storable(tokens.accessToken) || !Storable(tokens.refreshToken))
        return QString(NotStored).arg(shown, BadCharacters);
    if (!QDir().mkpath(QFileInfo(m_path).absolutePath()))
        return QString(NotStored).arg(shown, NoFolder);
    // A copy of the tokens that a stopped save left beside the file must not outlive it.
    RemoveSaveLeftovers(m_path);
    // QSaveFile writes to a temporary file and replaces m_path only on commit, so a failure at any
    // step below leaves the previous tokens in place.
    QSaveFile file(m_path);
    if (!OpenForWhole(file))
        return QString(NotStored).arg(shown, file.errorString());
    // The temporary file starts with the umask's mode (or the old file's); narrow it before any token
    // goes in, and the rename keeps it.
    if (!file.setPermissions(UserOnly))
        return QString(NotStored).arg(shown, file.errorString());
    if (Expected<> written = WriteAll(file, encode(tokens)); !written)
        return QString(NotStored).arg(shown, written.error());
    if (Expected<> committed = CommitWhole(file); !committed)
        return QString(NotStored).arg(shown, committed.error());
    return {};
}

void CloudTokenFile::remove()
{
    QFile::remove(m_path);
    RemoveSaveLeftovers(m_path);
}

} // namespace kfm
