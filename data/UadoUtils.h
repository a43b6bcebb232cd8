/*
 * Declares helpers that work on a recordset handle passed as the first argument, with TQvDB adding
 * instance forms that keep one handle and forward to those static calls. TPelnoRecordset extends
 * TQvDB with reads from a loose value, column tests, change lists and the dump. The instance forms
 * keep no state except the handle, so position and pending changes live in the recordset itself.
 * The free functions at the end compare, convert, copy and log without either class.
 */
#pragma once
// Helpers for working on recordsets directly, below the dataset level:
// validity and moves, typed reads of current and pre-change values, pending
// row states, copies of values, rows and structures between recordsets, and
// (TPelnoRecordset) lists of changed columns and a text dump for diagnosis.
// Main thread only.
#include "foundation/Exceptions.h"
#include "platform/db/Recordset.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

GENCOT_DECLARE_EXCEPTION(EBcdException, Exception)

enum TRecordStatus {
    // The values count up from 0 and are positions, not bits: rsDeleted is 3, which read as a mask
    // would mean rsNew with rsModified (1 | 2). Combine states in a TRecordStatusSet, and
    // translate a provider's status mask bit by bit instead of casting it.
    rsOK,
    rsNew,
    rsModified,
    rsDeleted,
    rsUnmodified,
    rsInvalid,
    rsMultipleChanges,
    rsPendingChanges,
    rsCanceled,
    rsCantRelease,
    rsConcurrencyViolation,
    rsIntegrityViolation,
    rsMaxChangesExceeded,
    rsObjectOpen,
    rsOutOfMemory,
    rsPermissionDenied,
    rsSchemaViolation,
    rsDBDeleted
};
using TRecordStatusSet = QSet<TRecordStatus>;

// The user's separators, recorded before the program sets its own number formats.
extern QChar SystemDecimalSeparator;
extern QChar SystemThousandSeparator;

using platform::db::DbValue;
using platform::db::RecordsetPtr;

// Static and instance forms share their names and are told apart by the arguments: with a
// recordset first the static one runs, without it the one that uses FData. The instance reads test
// FData and give a neutral value when it is null; IsValid, the moves, AssignNullToFields and
// GetBookmark pass it on untested.
class TQvDB
{
public:
    // Only stores the handle: nothing is checked, opened or moved, and a null handle is accepted.
    // Being explicit, it keeps a bare recordset from turning into a TQvDB unnoticed in a call.
    explicit TQvDB(const RecordsetPtr &Data) : FData(Data) {}
    // Virtual so that a TPelnoRecordset can be deleted through a TQvDB pointer.
    virtual ~TQvDB() = default;

    // Class-level operations.
    static bool IsValid(const RecordsetPtr &Rs);
    static void MoveFirst(const RecordsetPtr &Rs);
    static void MovePrevious(const RecordsetPtr &Rs);
    static void MoveNext(const RecordsetPtr &Rs);
    static void MoveLast(const RecordsetPtr &Rs);
    static int FieldsIndexOf(const RecordsetPtr &RS, const QString &FieldName);
    static bool FieldExists(const RecordsetPtr &RS, const QString &FieldName);

    static bool IsNull(const RecordsetPtr &Rs, const QString &FieldName);
    static qint32 FieldAsInteger(const RecordsetPtr &Rs, const QString &FieldName);
    static qint64 FieldAsInt64(const RecordsetPtr &Rs, const QString &FieldName);
    static QString FieldAsString(const RecordsetPtr &Rs, const QString &FieldName);
    static double FieldAsFloat(const RecordsetPtr &Rs, const QString &FieldName);
    static double FieldAsDateTime(const RecordsetPtr &Rs, const QString &FieldName);
    static bool FieldAsBoolean(const RecordsetPtr &Rs, const QString &FieldName);
    static RecordsetPtr FieldAsDetail(const RecordsetPtr &Rs, const QString &FieldName);
    static bool OriginalValue_IsNull(const RecordsetPtr &Rs, const QString &FieldName);
    static qint32 OriginalValue_FieldAsInteger(const RecordsetPtr &Rs, const QString &FieldName);
    static qint64 OriginalValue_FieldAsInt64(const RecordsetPtr &Rs, const QString &FieldName);
    static QString OriginalValue_FieldAsString(const RecordsetPtr &Rs, const QString &FieldName);
    static double OriginalValue_FieldAsFloat(const RecordsetPtr &Rs, const QString &FieldName);
    static double OriginalValue_FieldAsDateTime(const RecordsetPtr &Rs, const QString &FieldName);
    static bool OriginalValue_FieldAsBoolean(const RecordsetPtr &Rs, const QString &FieldName);
    static RecordsetPtr OriginalValue_FieldAsDetail(const RecordsetPtr &Rs, const QString &FieldName);

    static bool IsRecNew(const RecordsetPtr &Rs);
    static bool IsRecModified(const RecordsetPtr &Rs);
    static bool IsRecDeleted(const RecordsetPtr &Rs);
    // Returns a set because one row can be in several states together; test it with contains()
    // instead of comparing it with a single state.
    static TRecordStatusSet getRecordsetStates(const RecordsetPtr &rs);

    static void AssignNullToFields(const RecordsetPtr &rs, const QStringList &Fields);
    // A date-time as days since 30/12/1899: 0 gives "NULL".
    static QString NullOrQuotedStr(double ADateTime);
    // The argument's type alone picks the overload. In the date form 0 stands for no date, so a
    // real 30/12/1899 at midnight cannot be written through it; a date already turned into text
    // comes here and is treated as text.
    static QString NullOrQuotedStr(const QString &AValue);

    static QByteArray GetBookmark(const RecordsetPtr &RS);
    static bool BookmarksMatch(const QByteArray &b1, const QByteArray &b2);
    static void FillList(const RecordsetPtr &Rs, const QString &FieldName, bool Sorted, QStringList *List);
    static void Optimize(const RecordsetPtr &Rs, const QStringList &ListFieldNames);

    // Source comes before target in each copying call of this header. Both have the same type, so
    // swapped arguments still compile and the copy runs the wrong way.
    static void CopyFieldsValue(const RecordsetPtr &RsSource, const RecordsetPtr &RsTarget,
                                const QStringList &SkipList, bool CopyDetail);
    // ARecordSize needs CopyDetail after it. With only four arguments a pointer converts to bool,
    // and the overload above is chosen with CopyDetail true.
    static void CopyFieldsValue(const RecordsetPtr &RsSource, const RecordsetPtr &RsTarget,
                                const QStringList &SkipList, qint32 *ARecordSize, bool CopyDetail);
    static void CopyRecordValueS(const RecordsetPtr &RsSource, const RecordsetPtr &RsTarget, bool CopyDetail);
    static void ModifyRecordValueS(const RecordsetPtr &RsSource, const RecordsetPtr &RsTarget,
                                   const QString &CampoClave);
    static void DeleteRecordS(const RecordsetPtr &RsSource, const RecordsetPtr &RsTarget, const QString &CampoClave);
    static RecordsetPtr CopyStructureWithoutShape(const RecordsetPtr &rs);
    static RecordsetPtr CopiarRecordSetSegunAtributos(const RecordsetPtr &rs, qint32 atributos);

    // Instance forms over the recordset given to the constructor.
    bool IsValid() const { return IsValid(FData); }
    // Without a recordset the answer is false, although the reads below then give 0 or an empty
    // text. False therefore does not prove that a value exists; check IsValid first where the
    // handle may be null.
    bool IsNull(const QString &FieldName) const { return FData && IsNull(FData, FieldName); }
    // The moves are const because they change the position of the recordset behind the handle, not
    // FData. Other code using the same recordset sees the new position too.
    void MoveFirst() const { MoveFirst(FData); }
    void MovePrevious() const { MovePrevious(FData); }
    void MoveNext() const { MoveNext(FData); }
    void MoveLast() const { MoveLast(FData); }
    // The handle is tested before the static read is called, so a null one gives 0, the same
    // answer as a stored 0. Callers that must tell the two apart need IsValid as well.
    qint32 FieldAsInteger(const QString &FieldName) const { return FData ? FieldAsInteger(FData, FieldName) : 0; }
    qint64 FieldAsInt64(const QString &FieldName) const { return FData ? FieldAsInt64(FData, FieldName) : 0; }
    QString FieldAsString(const QString &FieldName) const { return FData ? FieldAsString(FData, FieldName) : QString(); }
    double FieldAsFloat(const QString &FieldName) const { return FData ? FieldAsFloat(FData, FieldName) : 0; }
    double FieldAsDateTime(const QString &FieldName) const { return FData ? FieldAsDateTime(FData, FieldName) : 0; }
    bool FieldAsBoolean(const QString &FieldName) const { return FData && FieldAsBoolean(FData, FieldName); }
    // The result is an empty handle when there is no recordset, so test it before using the detail
    // rows.
    RecordsetPtr FieldAsDetail(const QString &FieldName) const
    {
        return FData ? FieldAsDetail(FData, FieldName) : RecordsetPtr();
    }
    // Follows the rule of IsNull: without a recordset it answers false, not true.
    bool OriginalValue_IsNull(const QString &FieldName) const { return FData && OriginalValue_IsNull(FData, FieldName); }
    qint32 OriginalValue_FieldAsInteger(const QString &FieldName) const
    {
        return FData ? OriginalValue_FieldAsInteger(FData, FieldName) : 0;
    }
    qint64 OriginalValue_FieldAsInt64(const QString &FieldName) const
    {
        return FData ? OriginalValue_FieldAsInt64(FData, FieldName) : 0;
    }
    QString OriginalValue_FieldAsString(const QString &FieldName) const
    {
        return FData ? OriginalValue_FieldAsString(FData, FieldName) : QString();
    }
    double OriginalValue_FieldAsFloat(const QString &FieldName) const
    {
        return FData ? OriginalValue_FieldAsFloat(FData, FieldName) : 0;
    }
    double OriginalValue_FieldAsDateTime(const QString &FieldName) const
    {
        return FData ? OriginalValue_FieldAsDateTime(FData, FieldName) : 0;
    }
    bool OriginalValue_FieldAsBoolean(const QString &FieldName) const
    {
        return FData && OriginalValue_FieldAsBoolean(FData, FieldName);
    }
    RecordsetPtr OriginalValue_FieldAsDetail(const QString &FieldName) const
    {
        return FData ? OriginalValue_FieldAsDetail(FData, FieldName) : RecordsetPtr();
    }
    // Does nothing without a recordset, so callers need no test of their own.
    void Optimize(const QStringList &ListFieldNames) const
    {
        if (FData)
            Optimize(FData, ListFieldNames);
    }
    // The three state tests are false without a recordset. All of them being false is thus no
    // proof of an unchanged row.
    bool IsRecNew() const { return FData && IsRecNew(FData); }
    bool IsRecDeleted() const { return FData && IsRecDeleted(FData); }
    bool IsRecModified() const { return FData && IsRecModified(FData); }
    // Unlike Optimize and FillList, this passes FData on without a test; make sure there is a
    // recordset before calling it.
    void AssignNullToFields(const QStringList &Fields) const { AssignNullToFields(FData, Fields); }
    // Takes a single name and, unlike most instance forms, has no static form of the same name.
    void AssignNullToActiveRecordField(const QString &AFieldName) const;
    // Without a recordset List is left as it was, not emptied: a list reused from an earlier call
    // would still show the earlier entries.
    void FillList(const QString &FieldName, bool Sorted, QStringList *List) const
    {
        if (FData)
            FillList(FData, FieldName, Sorted, List);
    }
    QByteArray GetBookmark() const { return GetBookmark(FData); }

    // Gives out the handle itself, not a copy of the rows, so moves and edits made through it act
    // on the recordset this object reads.
    RecordsetPtr Data() const { return FData; }

protected:
    // Set by the constructor and not reassigned by the inline methods here. It may be null, so a
    // derived class has to test it as the reads above do.
    RecordsetPtr FData;
};

// Value equality of two column values; decimals compare by value, byte
// arrays element by element.
bool VariantsEqual(const DbValue &A, const DbValue &B);
// A decimal value as an exact decimal read from its text (a comma taken as
// the decimal point); other values unchanged.
DbValue DecimalVariantToBcd(const DbValue &Value);
// The text form of DecimalVariantToBcd: digits, signs and one point.
DbValue BcdFromText(const QString &Text);
// Turns a column value into a recordset handle; test the handle before use, since a value need not
// hold a recordset.
RecordsetPtr VariantToRecordset(const DbValue &Value);
void CopyRowsWithState(const RecordsetPtr &RsSource, const RecordsetPtr &RsTarget);
void CopyRowWithState(const RecordsetPtr &RsSource, const RecordsetPtr &RsTarget);

// Adds no data of its own. The using lines are needed because declaring a FieldAs... name here
// hides every overload of that name in TQvDB; without them FieldAsInteger(Rs, Name) would no
// longer compile on this class. A new overload of another inherited name needs its own using line.
class TPelnoRecordset : public TQvDB
{
public:
    using TQvDB::TQvDB;
    using TQvDB::FieldAsInt64;
    using TQvDB::FieldAsInteger;
    using TQvDB::FieldAsString;

    static void Validate(const RecordsetPtr &RS);
    static void Move(const RecordsetPtr &Rs, int NumRecords, quint64 Start);

    // These three tests need only a column definition and so work without a current row. The
    // chapter and required tests below take a recordset and a column name instead.
    static bool IsDecimalField(const platform::db::ColumnDef &aField);
    static bool IsIntegerField(const platform::db::ColumnDef &aField);
    static bool IsStringField(const platform::db::ColumnDef &aField);
    static bool IsChapterField(const RecordsetPtr &RS, const QString &FieldName);
    static bool IsRequiredField(const RecordsetPtr &RS, const QString &FieldName);

    // The value forms serve values already taken out of a recordset, so neither a field name nor a
    // current row is involved.
    static qint32 FieldAsInteger(const DbValue &Value);
    static qint64 FieldAsInt64(const DbValue &Value);
    static QString FieldAsString(const DbValue &Value);

    // List belongs to the caller and must point to a living list; the result comes back through
    // it, not as a return value.
    static void GetChangedFieldsList(const RecordsetPtr &Rs, QStringList *List);
    static void GetChangedFieldsListDetail(const RecordsetPtr &Rs, QStringList *List);
    static void ChangeRecordset(const RecordsetPtr &Rs, QStringList *List);

    static void LogRecordset(const RecordsetPtr &Rs, const QString &FileName, const QString &Titulo,
                             bool SoloModificados);

    // Kept for callers of the old interface; they have no effect beyond what is noted.
    static RecordsetPtr CloneStructure(const RecordsetPtr &RsSource); // no recordset
    static void CopyRecord(const RecordsetPtr &RsSource, const RecordsetPtr &RsTarget);
    static void CopyRecordS(const RecordsetPtr &RsSource, const RecordsetPtr &RsTarget);
    static void DeleteRecordsetPhysical(const RecordsetPtr &Rs);
    static bool HasRecordsetDetail(const RecordsetPtr &Rs);
    static bool HasRecordsetDetail(const DbValue &Value);

    // "Table.Column" when the column comes from a table, else its name.
    static QString QualifiedName(const platform::db::ColumnDef &Field);
};

QString VariantLogText(const DbValue &Value);
// Appends one line (CR LF) to Folder/FileName, creating the folder; false on failure.
bool AppendLogLine(const QString &Folder, const QString &FileName, bool TimeStamp, const QString &Text);
