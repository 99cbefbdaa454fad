// The update description as the update client reads it from the server, before any signature is
// checked: whatever it accepts holds only names the client may fetch and store, a version, a key id
// and a signature of the right sizes, and written out again in the publisher's form it reads back to
// the same values. A description signed anew with a key made here verifies under that key only, and
// no longer once one byte of its signed part changes.

#include "FuzzCheck.h"
#include "update/UpdateDescription.h"
#include "update/UpdatePackageTools.h"
#include "update/UpdateSignature.h"

using namespace kfm;
using namespace kfm::fuzz;

namespace {

const UpdateSignature::KeyPair& Key()
{
    static const UpdateSignature::KeyPair key = UpdateSignature::Generate();
    return key;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray text = Bytes(data, size);
    const UpdateDescription::Parsed parsed = UpdateDescription::Parse(text);
    if (!parsed.error.isEmpty()) {
        FUZZ_CHECK(parsed.description.packages.isEmpty() && parsed.description.signature.isEmpty());
        return 0;
    }
    const UpdateDescription& d = parsed.description;
    FUZZ_CHECK(size <= std::size_t(UpdateDescription::MaxBytes));
    FUZZ_CHECK(d.keyId.size() == UpdateSignature::KeyIdBytes);
    FUZZ_CHECK(d.signature.size() == UpdateSignature::SignatureBytes);
    FUZZ_CHECK(!d.packages.isEmpty() && text.startsWith(d.signedText));
    for (const UpdatePackage& p : d.packages) {
        FUZZ_CHECK(UpdateDescription::ValidPlatform(p.platform) && d.package(p.platform) == &p);
        FUZZ_CHECK(UpdateDescription::CheckFileName(p.fileName).has_value());
        FUZZ_CHECK(!p.fileName.contains(u'/') && !p.fileName.contains(u'\\') && !p.fileName.startsWith(u'.'));
        FUZZ_CHECK(p.size > 0 && p.size <= UpdateDescription::MaxPackageBytes && p.sha256.size() == 32);
    }
    // Nobody's key but the one that signed can make it verify; the fuzzer cannot forge Ed25519.
    FUZZ_CHECK(!ErrorText(d.verify(Key().publicKey, *LinkedUpdatePackageTools())).isEmpty());

    const QByteArray signedText = UpdateDescription::SignedText(d.version, d.keyId, d.packages);
    const UpdateDescription::Parsed again =
        UpdateDescription::Parse(UpdateDescription::WithSignature(signedText, d.signature));
    FUZZ_CHECK(again.error.isEmpty());
    FUZZ_CHECK(again.description.version == d.version && again.description.keyId == d.keyId &&
               again.description.packages == d.packages && again.description.signature == d.signature);

    // Signed anew under our key, it verifies; with one byte of its signed part changed, it does not.
    const QByteArray ourSignedText =
        UpdateDescription::SignedText(d.version, UpdateSignature::KeyId(Key().publicKey), d.packages);
    const QByteArray signature = UpdateSignature::Sign(ourSignedText, Key().secretKey);
    const UpdateDescription::Parsed ours =
        UpdateDescription::Parse(UpdateDescription::WithSignature(ourSignedText, signature));
    FUZZ_CHECK(ours.error.isEmpty() && ours.description.verify(Key().publicKey, *LinkedUpdatePackageTools()));
    UpdateDescription tampered = ours.description;
    tampered.signedText[qsizetype(size % std::size_t(tampered.signedText.size()))] ^= 0x20;
    FUZZ_CHECK(!ErrorText(tampered.verify(Key().publicKey, *LinkedUpdatePackageTools())).isEmpty());
    return 0;
}
