/*
 * Adapts Qt buffers and strings to the platform layer's AES-GCM functions, which work on
 * std::string. The text methods only convert to and from UTF-8 and hand over to the byte methods,
 * so sealing and opening happen in one place. The key is copied in once, stays unchanged for the
 * object's life and is wiped with it.
 */
#include "storage/field_cipher.h"

#include "platform/crypto.h"

#include <QStringDecoder>
#include <stdexcept>

namespace verdolina::storage {

namespace {

std::string_view view(const QByteArray& b)
{
    return { b.constData(), static_cast<std::size_t>(b.size()) };
}

QByteArray bytes(const std::string& s)
{
    return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

} // namespace

FieldCipher::FieldCipher(const QByteArray& key)
{
    // Must precede the assign below, which reads exactly 32 bytes whatever the array holds.
    if (key.size() != 32)
        throw std::invalid_argument("нужен 32-байтовый ключ");
    key_.assign(key.constData(), 32);
}

FieldCipher::~FieldCipher()
{
    platform::wipe(key_);
}

QByteArray FieldCipher::encrypt(const QByteArray& data, const QByteArray& aad) const
{
    return bytes(platform::aes_gcm_seal(key_, view(data), view(aad)));
}

QByteArray FieldCipher::decrypt(const QByteArray& blob, const QByteArray& aad) const
{
    std::string plain = platform::aes_gcm_open(key_, view(blob), view(aad));
    QByteArray out = bytes(plain);
    // The conversion made a deep copy, so the intermediate can be wiped here; the returned array
    // is the caller's to wipe.
    platform::wipe(plain);
    return out;
}

QByteArray FieldCipher::encrypt_str(const QString& text, const QString& aad) const
{
    return encrypt(text.toUtf8(), aad.toUtf8());
}

QString FieldCipher::decrypt_str(const QByteArray& blob, const QString& aad) const
{
    const QByteArray plain = decrypt(blob, aad.toUtf8());
    // Stateless makes a sequence cut off at the end count as an error instead of being kept for a
    // next call; ConvertInitialBom keeps a leading U+FEFF as part of the text, so the value comes
    // back as it was stored.
    QStringDecoder decoder(
        QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    // decode() returns a lazy proxy and the conversion to QString does the work, so hasError()
    // means something only after this line; with auto here the check would come too early.
    QString text = decoder.decode(plain);
    if (decoder.hasError())
        throw UnicodeDecodeError(QStringLiteral("'utf-8' codec can't decode the value"));
    return text;
}

} // namespace verdolina::storage
