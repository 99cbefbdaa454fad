#pragma once

#include "cloud/CloudTokens.h"

#include <QByteArray>
#include <QString>

namespace kfm {

// The store's tokens in a file only the user may read (mode 0600), written whole or not at all: where
// no secret service runs. The same text is what the keychain keeps.
class CloudTokenFile final : public CloudTokenStore
{
public:
    // `path` empty: the user's config folder, ~/.config/Kelvor/KelvorFirmwareManager-tokens.ini.
    explicit CloudTokenFile(QString path = {});

    static QString defaultPath();
    QString path() const { return m_path; }

    bool load(CloudTokens& tokens) override;
    QString save(const CloudTokens& tokens) override;
    // Removes the file, so no clear-text copy stays once the keychain holds the tokens.
    void remove();

    static QByteArray encode(const CloudTokens& tokens);
    // False when `text` holds no token.
    static bool decode(const QByteArray& text, CloudTokens& tokens);

private:
    QString m_path;
};

} // namespace kfm
