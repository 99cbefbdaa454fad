#pragma once

#include <stdexcept>

namespace kfm {

// Ends the running command silently: the application-wide policy drops it without a message and
// keeps what the command changed before it was raised.
class HandlerAbort : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

} // namespace kfm
