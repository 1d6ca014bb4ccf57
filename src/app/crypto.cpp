/*
 * Runs AES-256 through one shared OpenSSL routine, which works on whole 16-byte blocks with
 * padding off. The ECB pair and the text sealing both end in AesWholeBlocks, so each of them
 * brings its data to a multiple of 16 or refuses it first. Errors leave as KcError.
 */
#include "app/crypto.h"

#include <openssl/evp.h>

#include <memory>

#include "app/errors.h"

QByteArray AesWholeBlocks(const evp_cipher_st* cipher, const uint8_t* key, const uint8_t* iv, const QByteArray& in,
                          bool encipher) {
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  // OpenSSL may write up to one block more than it is given, hence 16 spare bytes; the final
  // resize cuts the buffer to what was written.
  QByteArray out(in.size() + 16, '\0');
  int n1 = 0, n2 = 0;
  // With padding off, EVP_CipherFinal_ex fails on a partial block instead of completing it.
  if (!ctx || EVP_CipherInit_ex(ctx.get(), cipher, nullptr, key, iv, encipher ? 1 : 0) != 1 ||
      EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1 ||
      EVP_CipherUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &n1,
                       reinterpret_cast<const unsigned char*>(in.constData()), int(in.size())) != 1 ||
      EVP_CipherFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + n1, &n2) != 1)
    throw KcError(QStringLiteral("The cipher failed."));
  out.resize(n1 + n2);
  return out;
}

QByteArray AesEcbEncipher(const QByteArray& plain, const TAESKey256& key) {
  QByteArray p = plain;
  // 20 bytes get 12 zeros and become 32. The original length is not recorded, so deciphering
  // returns all 32.
  if (p.size() % 16) p.append(QByteArray(16 - p.size() % 16, '\0'));
  return AesWholeBlocks(EVP_aes_256_ecb(), key.data(), nullptr, p, true);
}

QByteArray AesEcbDecipher(const QByteArray& body, const TAESKey256& key) {
  if (body.size() % 16) throw KcError(QStringLiteral("The enciphered size is not a multiple of 16."));
  return AesWholeBlocks(EVP_aes_256_ecb(), key.data(), nullptr, body, false);
}

namespace {
QByteArray aesCbc(const QByteArray& in, bool encipher) {
  return AesWholeBlocks(EVP_aes_256_cbc(), SealKey().data(), SealIV().data(), in, encipher);
}
}  // namespace

QString SealText(const QString& text) {
  QByteArray bytes;
  bytes.reserve(text.size() * 2 + 16);
  for (QChar c : text) {
    bytes.append(char(c.unicode() & 0xFF));
    bytes.append(char(c.unicode() >> 8));
  }
  // Five characters make 10 bytes, 6 zeros fill the block, and the result has 32 hexadecimal
  // digits.
  if (bytes.size() % 16) bytes.append(QByteArray(16 - bytes.size() % 16, '\0'));
  if (bytes.isEmpty()) return QString();
  return QString::fromLatin1(aesCbc(bytes, true).toHex().toUpper());
}

QString UnsealText(const QString& hex) {
  QByteArray bytes;
  for (qsizetype i = 0; i + 1 < hex.size(); i += 2) {
    bool ok = false;
    const uint v = hex.mid(i, 2).toUInt(&ok, 16);
    // toUInt alone would accept a sign or a space, as in "+5" or " 5".
    if (!ok || !hex[i].isLetterOrNumber() || !hex[i + 1].isLetterOrNumber())
      throw KcError(QStringLiteral("The sealed text is not hexadecimal."));
    bytes.append(char(v));
  }
  if (bytes.size() % 16) throw KcError(QStringLiteral("The sealed text has a wrong length."));
  if (bytes.isEmpty()) return QString();
  const QByteArray plain = aesCbc(bytes, false);
  QString out(plain.size() / 2, Qt::Uninitialized);
  for (qsizetype i = 0; i < out.size(); ++i)
    out[i] = QChar(char16_t(uint8_t(plain[2 * i]) | (uint8_t(plain[2 * i + 1]) << 8)));
  return out;
}
