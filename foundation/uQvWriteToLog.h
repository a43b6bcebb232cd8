#pragma once
// The process's managed log. Every part of the program writes its trace
// through TManagedLogFile (or its alias ManagedLog): one line per call, stamped
// with date and time, a per-thread label and the tag of the line's kind, in a
// text file named after the program in the maker's "Logs" folder. Which kinds
// reach the file is set by "Log.Ini" (see uLogIni.h).
//
// Any thread may log; logging never raises. Appends, the size check, the
// rotation to ".bak" and the header of a new file run under one lock file
// beside the log, so threads and processes sharing the file never tear or
// lose a line.
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <exception>
#include <memory>

enum TLogType {
    ltForced,
    ltError,
    ltFail,
    ltStart,
    ltDown,
    ltAudit,
    ltMsg,
    ltTCPIP,
    ltTech,
    ltTime,
    ltTermLogIn,
    ltAppIn,
    ltUserLogin,
    ltCoLogin,
    ltCoLogOff,
    ltUserLogOff,
    ltAppOff,
    ltTermLogOff,
    ltEventViewer
};

// The tag a line of the kind shows, and the bit the level must hold.
QString LogTypeTag(TLogType aLogType);
quint32 LogTypeMask(TLogType aLogType);
QString LogTypeName(TLogType aLogType);
bool LogTypePasses(TLogType aLogType, qint32 aLevel);

// The text of an exception as the log shows it: "<class> - <message>".
QString LogExceptionText(const std::exception &e);

// Settings common to all writers, to and from key=value text.
class TPropertyWriter
{
public:
    TPropertyWriter() = default;
    virtual ~TPropertyWriter() = default;

    bool OSCurrentUser() const { return FOSCurrentUser; }
    void setOSCurrentUser(bool v) { FOSCurrentUser = v; }
    bool ShowProcessName() const { return FShowProcessName; }
    void setShowProcessName(bool v) { FShowProcessName = v; }
    qint32 Level() const { return FLevel; }
    void setLevel(qint32 v) { FLevel = v; }
    QString ThreadID() const { return FThreadID; }
    void setThreadID(const QString &v) { FThreadID = v; }

    virtual QString GetProps() const;
    // For each key the first line that carries it counts; keys match in any case.
    virtual void SetProps(const QString &aValue);

protected:
    bool FOSCurrentUser = false;
    bool FShowProcessName = false;
    qint32 FLevel = 7;
    QString FThreadID;
};

// Settings of the text file writer.
class TPropertyTextWriter : public TPropertyWriter
{
public:
    TPropertyTextWriter();

    QString Path() const { return FPath; }
    // Blank selects the default folder; a final delimiter is added when missing.
    void setPath(const QString &aPath);
    qint32 MaxSize() const { return FMaxSize; }
    void setMaxSize(qint32 v) { FMaxSize = v; }
    QString FileName() const { return FFileName; }
    // Blank selects the program's name with ".log".
    void setFileName(const QString &aFileName);
    QString Tabs() const { return FTabs; }
    void setTabs(const QString &v) { FTabs = v; }
    int TabCount() const { return FTabCount; }
    void setTabCount(int v) { FTabCount = v; }

    QString GetProps() const override;
    void SetProps(const QString &aValue) override;
    // A name from a settings text: only a file of the log's folder is taken;
    // anything else is kept in RefusedName and selects the default folder and name.
    void setFileNameFromSettings(const QString &aFileName);
    QString RefusedName() const { return FRefusedName; }

    // The "Logs" folder of the maker's folder (empty when it cannot be created).
    static QString DefaultPath();
    static QString DefaultFileName();

private:
    QString FPath;
    qint32 FMaxSize = 1024;
    QString FFileName;
    QString FRefusedName;
    QString FTabs = QStringLiteral(" ");
    int FTabCount = -1;
};

class TWriterLog
{
public:
    virtual ~TWriterLog() = default;
    QString CurrentUserName() const { return FCurrentUserName; }
    void setCurrentUserName(const QString &v) { FCurrentUserName = v; }

    bool Write(const QString &aMessage) { return Write(ltAudit, aMessage); }
    virtual bool Write(TLogType aLogType, const QString &aMessage) = 0;

protected:
    QString FCurrentUserName;
};

// Writes lines to the text file its settings name.
class TTextWriter : public TWriterLog
{
public:
    TTextWriter();
    ~TTextWriter() override;

    TPropertyTextWriter *PropText() const { return FPropText.get(); }

    using TWriterLog::Write;
    bool Write(TLogType aLogType, const QString &aMessage) override;
    // Applies a settings text key by key (Global: every key, missing ones at
    // their defaults; otherwise only the keys present).
    void Initialize(const QString &aText, bool Global);

    // The full path of the file the next line goes to.
    QString LogFileName() const;

private:
    QString buildLine(TLogType aLogType, const QString &aMessage);
    bool appendText(const QString &aFolder, const QString &aFile, const QString &aText);
    bool writeLocked(const QString &aFolder, const QString &aFile, TLogType aLogType, const QString &aMessage);

    std::unique_ptr<TPropertyTextWriter> FPropText;
};

// A writer filtered by level; reads its settings from "Log.Ini" on first use.
class TLogFile
{
public:
    TLogFile();
    virtual ~TLogFile();
    TLogFile(const TLogFile &) = delete;
    TLogFile &operator=(const TLogFile &) = delete;

    QString Path() const;
    void setPath(const QString &aPath);
    QString FileName() const;
    void setFileName(const QString &aFileName);
    QString IDProceso() const { return FIDProceso; }
    void setIDProceso(const QString &v) { FIDProceso = v; }
    QString CurrentUserName() const;
    void setCurrentUserName(const QString &v);
    TTextWriter *TextWriter() const { return FTextWriter.get(); }

    bool Write(TLogType aLogType, const QString &aMessage);
    bool Write(const QString &aMessage) { return Write(ltAudit, aMessage); }
    bool Write(TLogType aLogType, const QString &aMessage, const std::exception &aExcep);
    // aMessage with "%s", "%d", "%x", "%f" (flags "-", width, precision) and
    // "%%" filled from Args in order; false when they do not match.
    bool WriteFmt(TLogType aLogType, const QString &aMessage, const QVariantList &Args);
    bool WriteForced(const QString &aMessage) { return Write(ltForced, aMessage); }
    bool WriteResult(TLogType aLogType, const QString &aMessage, bool aResult);
    // One ltAudit line to aFileName's folder (blank: the default) and name
    // (blank: the default); the usual folder and name are restored after.
    bool WriteInOtherFile(const QString &aFileName, const QString &aMessage);

    // The default settings written into a new [GLOBAL].
    static QString DefaultConfiguration();
    // The thread's label: the fraction of the current day times 1,000,000.
    static QString NewThreadLabel();

protected:
    void loadSettings();

    bool FActive = true;
    QString FIDProceso;
    bool FFirstWrite = true;
    QString FThreadID;
    std::unique_ptr<TTextWriter> FTextWriter;
};

struct RParamLogFile
{
    QString Path;
    QString FileName;
    QString IDProceso;
    QString CurrentUserName;
    QString TextWriter;
    QString ThreadID;
    bool Inicializado = false;
};

// A TLogFile whose settings come from a record, not from "Log.Ini".
class TParametrizedLogFile : public TLogFile
{
public:
    explicit TParametrizedLogFile(const RParamLogFile &aParam);
};

// Fills a format as WriteFmt does; false when the format and the arguments do not match.
bool FormatLogText(const QString &format, const QVariantList &args, QString *out);

class TManagedLogFile
{
public:
    TManagedLogFile() = delete;

    static bool Write(TLogType logType, const QString &message);
    // Whether the calling thread's level takes lines of this type: lines
    // built per row are built only then.
    static bool Takes(TLogType logType);
    // message + "(Excepción: " + class name + " - " + exception message + ")"
    static bool Write(TLogType logType, const QString &message, const std::exception &e);
    static bool Write(const QString &message);
    static bool WriteForced(const QString &message);
    static bool WriteResult(TLogType logType, const QString &message, bool result);
    static bool WriteInOtherFile(const QString &fileName, const QString &message);
    // The calling thread reads "Log.Ini" again and gets a new label on its next line.
    static void ClearThreadData();
};

// Callers write ManagedLog::Write(...).
using ManagedLog = TManagedLogFile;
