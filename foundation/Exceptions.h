#pragma once
// The program's exception classes. Translation into user messages
// (TranslateExc) and the log read them by class name, as the suite always has,
// so each class reports a stable name through className().
#include <QByteArray>
#include <QString>

#include <exception>

class Exception : public std::exception
{
public:
    explicit Exception(const QString &message = QString()) : m_message(message) {}

    virtual QString className() const { return QStringLiteral("Exception"); }
    QString message() const { return m_message; }
    void setMessage(const QString &message)
    {
        m_message = message;
        m_what.clear();
    }
    const char *what() const noexcept override
    {
        if (m_what.isEmpty())
            m_what = m_message.toUtf8();
        return m_what.constData();
    }

private:
    QString m_message;
    mutable QByteArray m_what;
};

#define GENCOT_DECLARE_EXCEPTION(Name, Base)                                  \
    class Name : public Base                                                  \
    {                                                                         \
    public:                                                                   \
        using Base::Base;                                                     \
        QString className() const override { return QStringLiteral(#Name); } \
    };

// An operating-system input/output failure; ErrorCode is the system's error number.
class EInOutError : public Exception
{
public:
    EInOutError(const QString &message, int errorCode) : Exception(message), ErrorCode(errorCode) {}
    QString className() const override { return QStringLiteral("EInOutError"); }
    int ErrorCode;
};

// A provider (database driver) error: ErrorCode is an HRESULT or a provider
// error number, Source names the provider.
class EOleException : public Exception
{
public:
    EOleException(const QString &message, qint32 errorCode, const QString &source,
                  const QString &helpFile = QString(), int helpContext = 0)
        : Exception(message), ErrorCode(errorCode), Source(source), HelpFile(helpFile), HelpContext(helpContext)
    {}
    QString className() const override { return QStringLiteral("EOleException"); }
    qint32 ErrorCode;
    QString Source;
    QString HelpFile;
    int HelpContext;
};

// A failure of the system layer under the provider (OLE system error).
class EOleSysError : public Exception
{
public:
    EOleSysError(const QString &message, qint32 errorCode) : Exception(message), ErrorCode(errorCode) {}
    QString className() const override { return QStringLiteral("EOleSysError"); }
    qint32 ErrorCode;
};

// The restaurant product's failure: its message, or when that is blank the
// number of its message in the message table.
class EKuvel : public Exception
{
public:
    EKuvel(const QString &message, qint32 errorCode) : Exception(message), ErrorCode(errorCode) {}
    QString className() const override { return QStringLiteral("EKuvel"); }
    qint32 ErrorCode;
};

GENCOT_DECLARE_EXCEPTION(EDatabaseError, Exception)
GENCOT_DECLARE_EXCEPTION(EConvertError, Exception)
GENCOT_DECLARE_EXCEPTION(EAbort, Exception)
GENCOT_DECLARE_EXCEPTION(EFatalException, Exception)
// A refusal whose message the window also shows itself with the error icon:
// raised on a road out, it keeps that icon.
GENCOT_DECLARE_EXCEPTION(EErrorMessage, Exception)
