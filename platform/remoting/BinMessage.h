#pragma once
// One remote call or its reply, as both ends of the channel see it: library,
// service and method names, then named parameters in order, each with its wire
// type. A reply carries "Result" and the out parameters; a fault carries the
// service's error text instead.
#include <QByteArray>
#include <QList>
#include <QString>

namespace platform::remoting {

enum class WireType : quint8 { AnsiString = 1, WideString = 2, Integer = 3, Boolean = 4, ServiceList = 5 };

// One item of a service list: its name in 8-bit text and whether it starts.
struct Service
{
    QByteArray Name;
    bool Start = false;
    bool operator==(const Service &) const = default;
};
using ServiceList = QList<Service>;

struct Param
{
    QString name;
    WireType type = WireType::AnsiString;
    QByteArray ansi;
    QString wide;
    qint32 integer = 0;
    bool boolean = false;
    ServiceList services;
};

class BinMessage
{
public:
    enum Kind : quint8 { Request = 1, Reply = 2, Fault = 3 };

    void InitializeRequest(const QString &library, const QString &service, const QString &method);
    void InitializeReply(const BinMessage &request);
    void InitializeFault(const BinMessage &request, const QString &message);

    void WriteAnsiString(const QString &name, const QByteArray &value);
    void WriteWideString(const QString &name, const QString &value);
    void WriteInteger(const QString &name, qint32 value);
    void WriteBoolean(const QString &name, bool value);
    void WriteServiceList(const QString &name, const ServiceList &value);

    // Each read throws RemotingError when the parameter is missing or of another type.
    QByteArray ReadAnsiString(const QString &name) const;
    QString ReadWideString(const QString &name) const;
    qint32 ReadInteger(const QString &name) const;
    bool ReadBoolean(const QString &name) const;
    ServiceList ReadServiceList(const QString &name) const;

    Kind kind() const { return m_kind; }
    QString library() const { return m_library; }
    QString service() const { return m_service; }
    QString method() const { return m_method; }
    QString faultMessage() const { return m_fault; }
    const QList<Param> &params() const { return m_params; }
    void clear();

    QByteArray encode() const;
    // Throws RemotingError when the bytes are not a whole message.
    static BinMessage decode(const QByteArray &bytes);

private:
    const Param &find(const QString &name, WireType type) const;

    Kind m_kind = Request;
    QString m_library;
    QString m_service;
    QString m_method;
    QString m_fault;
    QList<Param> m_params;
};

} // namespace platform::remoting
