/*
 * Holds a call as named, typed parameters and turns it into bytes and back. A sender calls an
 * Initialize method first, because that wipes the object, then the writes, then encode; a receiver
 * calls decode and then the reads. encode and decode have to mirror each other field by field,
 * under the same QDataStream version, or the two ends stop understanding each other.
 */
#include "BinMessage.h"

#include "RemotingError.h"

#include <QDataStream>
#include <QIODevice>

namespace platform::remoting {

namespace {

constexpr quint32 kMagic = 0x51565249;
constexpr quint8 kVersion = 1;

QString unreadable()
{
    return QStringLiteral("El mensaje recibido no tiene el formato del canal.");
}

// The returned reference points into the list and holds only until the next append, so each writer
// fills its value field at once. Names are not checked for duplicates: a second parameter of the
// same name is kept, but find() stops at the first.
Param &appendParam(QList<Param> &params, const QString &name, WireType type)
{
    Param p;
    p.name = name;
    p.type = type;
    params.append(p);
    return params.last();
}

} // namespace

void BinMessage::clear()
{
    *this = BinMessage();
}

void BinMessage::InitializeRequest(const QString &library, const QString &service, const QString &method)
{
    clear();
    m_kind = Request;
    m_library = library;
    m_service = service;
    m_method = method;
}

// The request must be another object than this one: its names are passed on by reference, and
// clear() would empty them before they are copied.
void BinMessage::InitializeReply(const BinMessage &request)
{
    InitializeRequest(request.m_library, request.m_service, request.m_method);
    m_kind = Reply;
}

void BinMessage::InitializeFault(const BinMessage &request, const QString &message)
{
    InitializeRequest(request.m_library, request.m_service, request.m_method);
    m_kind = Fault;
    m_fault = message;
}

void BinMessage::WriteAnsiString(const QString &name, const QByteArray &value)
{
    appendParam(m_params, name, WireType::AnsiString).ansi = value;
}

void BinMessage::WriteWideString(const QString &name, const QString &value)
{
    appendParam(m_params, name, WireType::WideString).wide = value;
}

void BinMessage::WriteInteger(const QString &name, qint32 value)
{
    appendParam(m_params, name, WireType::Integer).integer = value;
}

void BinMessage::WriteBoolean(const QString &name, bool value)
{
    appendParam(m_params, name, WireType::Boolean).boolean = value;
}

void BinMessage::WriteServiceList(const QString &name, const ServiceList &value)
{
    appendParam(m_params, name, WireType::ServiceList).services = value;
}

// Names match without regard to case and the first match decides, so a wrong type there throws
// even if a later duplicate would fit. The reference stays valid while m_params is unchanged.
const Param &BinMessage::find(const QString &name, WireType type) const
{
    for (const Param &p : m_params) {
        if (p.name.compare(name, Qt::CaseInsensitive) == 0) {
            if (p.type != type)
                throw RemotingError(QStringLiteral("El parámetro %1 de %2.%3 no tiene el tipo esperado.")
                                        .arg(name, m_service, m_method));
            return p;
        }
    }
    throw RemotingError(QStringLiteral("Falta el parámetro %1 en %2.%3.").arg(name, m_service, m_method));
}

QByteArray BinMessage::ReadAnsiString(const QString &name) const
{
    return find(name, WireType::AnsiString).ansi;
}

QString BinMessage::ReadWideString(const QString &name) const
{
    return find(name, WireType::WideString).wide;
}

qint32 BinMessage::ReadInteger(const QString &name) const
{
    return find(name, WireType::Integer).integer;
}

bool BinMessage::ReadBoolean(const QString &name) const
{
    return find(name, WireType::Boolean).boolean;
}

ServiceList BinMessage::ReadServiceList(const QString &name) const
{
    return find(name, WireType::ServiceList).services;
}

QByteArray BinMessage::encode() const
{
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    s.setVersion(QDataStream::Qt_6_0);
    // m_fault is written for every kind, empty unless this is a fault, so the header has one
    // layout.
    s << kMagic << kVersion << quint8(m_kind) << m_library << m_service << m_method << m_fault
      << quint32(m_params.size());
    for (const Param &p : m_params) {
        // The type byte tells decode which value follows. An Integer named "A" takes 11 bytes: 4
        // for the name's length, 2 for its UTF-16 text, 1 for the type and 4 for the value.
        s << p.name << quint8(p.type);
        switch (p.type) {
        case WireType::AnsiString: s << p.ansi; break;
        case WireType::WideString: s << p.wide; break;
        case WireType::Integer: s << p.integer; break;
        case WireType::Boolean: s << p.boolean; break;
        case WireType::ServiceList:
            s << quint32(p.services.size());
            for (const Service &item : p.services)
                s << item.Name << item.Start;
            break;
        }
    }
    return out;
}

BinMessage BinMessage::decode(const QByteArray &bytes)
{
    QDataStream s(bytes);
    s.setVersion(QDataStream::Qt_6_0);
    BinMessage m;
    quint32 magic = 0;
    quint8 version = 0;
    quint8 kind = 0;
    quint32 count = 0;
    s >> magic >> version >> kind;
    if (s.status() != QDataStream::Ok || magic != kMagic || version != kVersion || kind < Request || kind > Fault)
        throw RemotingError(unreadable());
    m.m_kind = Kind(kind);
    s >> m.m_library >> m.m_service >> m.m_method >> m.m_fault >> count;
    // The count comes from the bytes themselves, so a failed read ends the work too: a count of
    // 1000000 with data for two parameters stops at the third.
    for (quint32 i = 0; i < count && s.status() == QDataStream::Ok; ++i) {
        Param p;
        quint8 type = 0;
        s >> p.name >> type;
        // Any byte fits the enum's quint8 base, so 0 or 6 reaches the default case and is refused.
        p.type = WireType(type);
        switch (p.type) {
        case WireType::AnsiString: s >> p.ansi; break;
        case WireType::WideString: s >> p.wide; break;
        case WireType::Integer: s >> p.integer; break;
        case WireType::Boolean: s >> p.boolean; break;
        case WireType::ServiceList: {
            quint32 n = 0;
            s >> n;
            for (quint32 k = 0; k < n && s.status() == QDataStream::Ok; ++k) {
                Service item;
                s >> item.Name >> item.Start;
                p.services.append(item);
            }
            break;
        }
        default: throw RemotingError(unreadable());
        }
        m.m_params.append(p);
    }
    // Bytes left over after the last parameter are refused just like a message cut short.
    if (s.status() != QDataStream::Ok || !s.atEnd())
        throw RemotingError(unreadable());
    return m;
}

} // namespace platform::remoting
