#pragma once
// AES-256 (OpenSSL) as the settings file uses it: the ECB pair of its body, and the sealing
// of short texts (CBC under the built-in sealing key and vector, as hexadecimal text) of its
// size trailer.
#include <QByteArray>
#include <QString>
#include <cstdint>

#include "app/keys.h"

struct evp_cipher_st;
// One OpenSSL cipher (e.g. EVP_aes_256_cbc()) over whole 16-byte blocks, no padding.
// Throws KcError when the cipher fails.
QByteArray AesWholeBlocks(const evp_cipher_st* cipher, const uint8_t* key, const uint8_t* iv, const QByteArray& in,
                          bool encipher);

// AES-256 in ECB mode over whole 16-byte blocks; the last block of the plain text is
// filled up with zero bytes. Decipher throws KcError when the size is not a multiple of 16.
QByteArray AesEcbEncipher(const QByteArray& plain, const TAESKey256& key);
QByteArray AesEcbDecipher(const QByteArray& body, const TAESKey256& key);

// The text as UTF-16LE, zero-filled to whole blocks, enciphered with AES-256-CBC under the
// sealing key and vector, written as uppercase hexadecimal; empty for an empty text.
QString SealText(const QString& text);
// The reverse; the zero bytes that filled the last block come back as NUL characters.
// Throws KcError on text that is not hexadecimal or not whole blocks.
QString UnsealText(const QString& hex);
