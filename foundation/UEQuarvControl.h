#pragma once
// The exception the custom controls and dataset fields raise when the user
// enters a value they cannot take. ErrorCode and MessageParameters let a
// handler tell the cases apart without parsing the message.
#include "Exceptions.h"

#include <QString>
#include <QStringList>

class EQuarvControl : public Exception
{
public:
    EQuarvControl(qint32 aErrorCode, const QString &amessage, const QString &amessageParameters)
        : Exception(amessage), ErrorCode(aErrorCode), MessageParameters(amessageParameters)
    {}
    QString className() const override { return QStringLiteral("EQuarvControl"); }

    qint32 ErrorCode;
    // The values the message was built from, joined with "~".
    QString MessageParameters;
};

// The codes the controls and fields raise.
enum TQuarvControlCode : qint32 {
    qcEmptyText = 0,
    qcNotNumeric = 165,
    qcBelowMinimum = 1245,
    qcAboveMaximum = 1246,
    qcOutOfRange = 1247,
    qcInvalidDateTime = 1248,
    qcInvalidPeriod = 1249,
    qcInvalidPeriodRange = 1250,
    qcIncorrectValue = 1253,
    qcInvalidCharacter = 1254,
    qcDateOutOfDatabaseRange = 1270,
    qcEmptyDate = 1300,
    qcInvalidFormat = 1301,
    qcInvalidDateRange = 1379,
    qcIntegerRange = 1479
};

// The numbered texts of the messages; "%s" and "%.*f" are filled in order by FillQuarvText.
namespace QuarvTexts {
inline const QString EmptyText = QStringLiteral("Cadena vacia no permitida");
inline const QString NotNumeric = QStringLiteral("El valor ingresado %s no es de tipo númerico");
inline const QString BelowMinimum = QStringLiteral("%.*f es un número invalido. El valor mínimo permitido es %.*f.");   // 25077
inline const QString AboveMaximum = QStringLiteral("%.*f es un número invalido. El valor máximo permitido es %.*f.");   // 25078
inline const QString OutOfRange = QStringLiteral("%.*f es un número inválido. El rango permitido es %.*f a %.*f."); // 25079
inline const QString InvalidDateTime = QStringLiteral("La %s %s ingresada es inválida.");                         // 25082
inline const QString InvalidCharacter = QStringLiteral("El caracter ingresado es inválido.");                      // 25083
inline const QString InvalidPeriodRange = QStringLiteral("El rango (%s - %s) es inválido.");                      // 25086
inline const QString InvalidPeriod = QStringLiteral("El %s %s ingresado es inválido.");                           // 25087
inline const QString IncorrectValue = QStringLiteral("El valor ingresado es incorrecto");
inline const QString DateOutOfDatabaseRange = QStringLiteral("La fecha está fuera del rango admitido por la base de datos.");
inline const QString EmptyDate = QStringLiteral("El campo no permite fecha vacia.");
inline const QString InvalidPeriodFormat = QStringLiteral("El formato del período ingresado es invalido.");
inline const QString InvalidTimeFormat = QStringLiteral("El formato de hora ingresado es invalido.");
inline const QString InvalidDateRange = QStringLiteral("Rango de fechas inválido.");
} // namespace QuarvTexts

// "a~b~c": no "~" before the first or after the last; empty for no values.
QString JoinMessageParameters(const QStringList &values);

// Fills each "%s" or "%.*f" of a numbered text, in order, with the next value
// (numbers already formatted by the caller with the control's decimals).
// Specifiers without a value are left as they are; "%%" is one "%".
QString FillQuarvText(const QString &pattern, const QStringList &values);
