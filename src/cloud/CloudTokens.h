#pragma once

#include <QDateTime>
#include <QString>

namespace kfm {

struct CloudTokens
{
    QString accessToken;
    QDateTime accessExpires; // UTC; invalid: unknown, try it
    QString refreshToken;
};

// Where the store's tokens are kept between runs: the system's secret store, or a file only the user
// may read where none runs. Tokens are never logged or shown.
class CloudTokenStore
{
public:
    virtual ~CloudTokenStore() = default;
    // False when none are stored.
    virtual bool load(CloudTokens& tokens) = 0;
    // Empty text when stored, else why not.
    virtual QString save(const CloudTokens& tokens) = 0;
};

} // namespace kfm
