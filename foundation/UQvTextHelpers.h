#pragma once
// Small text helpers shared across the program: hexadecimal text, left part,
// padding, and the RSA encipherment of the texts the log-on server hands over
// (the company's and the system's connection strings).
//
// "ANSI" text is Windows-1252 bytes; the wide variants convert through it.
#include <QByteArray>
#include <QString>

// Two upper-case hexadecimal digits per byte, in order.
QByteArray BytesToHexText(const QByteArray &bytes);

// Pairs read from the start; a pair that is not hexadecimal gives the byte 0;
// a last single character is ignored. Lenient on purpose: callers that must
// reject bad input use HexTextToBytesStrict.
QByteArray HexTextToBytes(const QByteArray &ansiText);
QString HexTextToBytesW(const QString &text);

// Raises EConvertError for an odd length or a pair that is not hexadecimal.
QByteArray HexTextToBytesStrict(const QByteArray &ansiText);

// The first Count characters (all of Text when shorter).
QString LeftText(const QString &Text, qsizetype Count);
// Count characters from position From (1-based), fewer at the end of Text.
QString CopyText(const QString &Text, qsizetype From, qsizetype Count);
// Text followed by blanks up to Width characters; longer texts unchanged.
QString PadRightBlanks(const QString &Text, qsizetype Width);

// RSA over plain big-number exponentiation, no padding scheme.
//
// Text to numbers: the bytes are cut into chunks of (modulus bytes - 2); each
// chunk, with a 0x01 byte put in front, is read as a big-endian number, so
// leading zero bytes survive and every block stays below the modulus. Each
// enciphered block is written big-endian in exactly as many bytes as the
// modulus has; the cipher text is the blocks one after another. Empty text
// enciphers to empty bytes.
//
// Deciphering does not detect a wrong key: bytes enciphered with another key
// give whatever the arithmetic gives.
QByteArray RsaDecryptTextA(const QByteArray &bytes);
QString RsaDecryptText(const QString &text);

// The enciphering half, with the public key: for whatever hands the
// connection strings over, and for tests.
QByteArray RsaEncryptTextA(const QByteArray &bytes);
QString RsaEncryptText(const QString &text);

// The whole road of a handed-over text: hexadecimal digits of the cipher bytes.
// Deciphering raises EConvertError when the hexadecimal text is not valid.
QString RsaEncryptHexText(const QString &text);
QString RsaDecryptHexText(const QString &hexText);

// The public half of the key, as decimal text.
QByteArray RsaPublicModulus();
QByteArray RsaPublicExponent();
