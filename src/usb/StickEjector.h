#pragma once

#include <QString>

namespace kfm {

// What came of asking the system to let go of a stick.
struct EjectResult
{
    enum class Outcome {
        Ejected,      // the system confirmed it: unmounted, and the drive off where the system allows
        NotEjectable, // no drive the system can eject (a plain folder, a FUSE image, a fixed disk): untouched
        Failed,       // the system said no or did not answer: the stick may still be in use
    };

    Outcome outcome = Outcome::Failed;
    // One sentence for status panel 3 and the command line: "Safe to remove", else why not, with the
    // system's own words where it gave any.
    QString message;

    bool ejected() const { return outcome == Outcome::Ejected; }
};

// Flushes and unmounts the stick's volume and powers its drive off where the system allows. Each
// system has its own implementation (see platform/StickEjectorFactory.h). A call blocks until the
// system has answered, for a few seconds at most per request: the window runs it on a worker thread.
class StickEjector
{
public:
    virtual ~StickEjector() = default;

    // `root` is the stick's root folder as listed (StickInfo::root).
    virtual EjectResult eject(const QString& root) = 0;
};

} // namespace kfm
