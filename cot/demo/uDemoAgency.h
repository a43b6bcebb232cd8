#pragma once
// The demo's stand-in for the tax agency's upload service: what it answers to
// one upload, by simple rules on the upload's own data, in the shapes the
// agency answers with (an accepted file with its number and integrity code and
// one line per document; or the flat error of a refused file). It belongs to
// the demo only: the program knows nothing of it and posts to whatever address
// its agency settings hold.
//
// The whole file is refused (TBError, nothing accepted) when:
//   02 the user or the password is not the one the stand-in was given
//   03 no file came, or an empty one
//   04 a line is no record of the COT file, or records 01 and 04 are missing
//   05 the file holds no records 02
//   06 the CUIT of record 01 is not the user's
//   07 record 04 counts another number of records 02
// Otherwise each document (record 02) is rejected when:
//   12 it was accepted before (by an earlier file, or earlier in this one)
//   17 its recipient is no final consumer and has no CUIT
//   21 it names no carrier CUIT
//   31 the vehicle plate is missing or is no plate (ABC123 or AB123CD)
// and accepted when none of these holds.
#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

struct TDemoUpload
{
    QString user;
    QString password;
    bool hasFile = false;
    QString fileName;
    QByteArray file; // the COT file's bytes (Windows-1252, CR LF)
};

struct TDemoAnswer
{
    QByteArray body;      // the XML reply, ISO-8859-1
    bool numbered = false; // an accepted file: the number was used
    QStringList accepted;  // the codes of the documents it accepted
    QString summary;      // one line for the stand-in's log
};

// One part of a multipart/form-data body.
struct TFormPart
{
    QString name;
    bool hasFileName = false;
    QString fileName;
    QByteArray data;
};

class TDemoAgency
{
public:
    TDemoAgency(const QString &user, const QString &password);

    // The reply to one upload; number is the agency's number for the file,
    // used when the file is not refused; informed holds the codes of the
    // documents accepted before ("01 A000100000101").
    TDemoAnswer Answer(const TDemoUpload &upload, int number, const QSet<QString> &informed = {}) const;

    // The form fields of a request ("user", "password", "file").
    static TDemoUpload FromForm(const QList<TFormPart> &parts);

    // The parts of a multipart/form-data body; empty when the body or its
    // content type is not one.
    static QList<TFormPart> ParseMultipart(const QByteArray &contentType, const QByteArray &body);

private:
    QString FUser;
    QString FPassword;
};
