/*
 * Runs a line-based text protocol over TCP for steering the simulated PLC and its ADS server. Each
 * complete line goes from readLines to answer, which takes the PLC lock and lets execute pick a
 * handler by the first word. Handlers append data lines or fill in an error text, and their bool
 * result decides whether the reply ends in "ok" or "err". Verbs not matched here are offered to
 * the PLC runtime. The handlers touch symbols, server and runtime without locking, so they must be
 * reached through answer.
 */
#include "sim/controlserver.h"

#include "sim/adsserver.h"
#include "sim/plcruntime.h"
#include "sim/symboltable.h"

#include <QTcpServer>
#include <QTcpSocket>

namespace {

// Limits only what may pile up without a line break; a complete line is served whatever its
// length.
constexpr qint64 MaxLineBytes = 1 << 20;

// Takes hexadecimal with a 0x prefix and decimal otherwise: "0x710" and "1808" give the same code,
// while "710" is decimal 710. On unreadable text it returns false and *code becomes 0.
bool parseCode(const QString &text, quint32 *code)
{
    bool ok = false;
    const uint value = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)
                           ? text.mid(2).toUInt(&ok, 16)
                           : text.toUInt(&ok, 10);
    *code = value;
    return ok;
}

QString netIdText(const QByteArray &netId)
{
    QStringList parts;
    for (char byte : netId)
        parts << QString::number(quint8(byte));
    return parts.join(QLatin1Char('.'));
}

} // namespace

ControlServer::ControlServer(SymbolTable *symbols, AdsServer *ads, PlcRuntime *runtime,
                             std::mutex *plcLock, QObject *parent)
    : QObject(parent), m_symbols(symbols), m_ads(ads), m_runtime(runtime), m_lock(plcLock),
      m_tcp(new QTcpServer(this))
{
    connect(m_tcp, &QTcpServer::newConnection, this, &ControlServer::acceptClient);
}

bool ControlServer::listen(const QHostAddress &address, quint16 port, QString *error)
{
    if (m_tcp->listen(address, port))
        return true;
    *error = m_tcp->errorString();
    return false;
}

void ControlServer::acceptClient()
{
    // Several connections may be waiting when the signal is handled, so the queue is drained.
    while (QTcpSocket *client = m_tcp->nextPendingConnection()) {
        // Ties the socket's lifetime to this object, whose slots use it; a client still connected
        // is deleted along with it.
        client->setParent(this);
        connect(client, &QTcpSocket::readyRead, this, [this, client] { readLines(client); });
        // Deletion is deferred because abort() in readLines can raise disconnected while that
        // function is still using the socket.
        connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
    }
}

void ControlServer::readLines(QTcpSocket *client)
{
    if (!client->canReadLine() && client->bytesAvailable() > MaxLineBytes) {
        client->abort(); // no line ever ends; a client like that is talking nonsense
        return;
    }
    // One readyRead may bring several lines or half of one. Complete lines are answered in order,
    // and a remainder stays in the socket's buffer until more arrives.
    while (client->canReadLine()) {
        QString line = QString::fromUtf8(client->readLine());
        // Accepts both LF and CRLF endings; other trailing blanks survive, since they may belong
        // to a value being set.
        while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        bool ok = false;
        client->write(answer(line, &ok));
        // Pushes the reply towards the network now, so that a quit is acknowledged before
        // quitRequested is emitted.
        client->flush();
        if (ok && line.trimmed() == QLatin1String("quit")) {
            emit quitRequested();
            return;
        }
    }
}

// The whole reply is made under the lock: its lines may share text with the PLC's own (the
// request log), which an ADS session may change as soon as the lock is free.
QByteArray ControlServer::answer(const QString &line, bool *ok)
{
    // Held through execute and all handlers below. std::mutex is not recursive, so nothing called
    // from there may lock it again.
    const std::lock_guard<std::mutex> locker(*m_lock);
    QStringList data;
    QString error;
    *ok = execute(line, &data, &error);
    QByteArray out;
    // A value or a name as sent may hold line breaks, which would end the reply early.
    for (QString d : qAsConst(data))
        out += d.replace(QLatin1Char('\n'), QLatin1Char(' '))
                   .replace(QLatin1Char('\r'), QLatin1Char(' ')).toUtf8() + '\n';
    out += *ok ? QByteArray("ok\n") : "err " + error.toUtf8() + '\n';
    return out;
}

bool ControlServer::execute(const QString &line, QStringList *data, QString *error)
{
    // Only the first space separates the verb. The rest is kept both raw, for set, and split into
    // words, for commands with fixed arguments.
    const int space = line.indexOf(QLatin1Char(' '));
    const QString verb = line.left(space < 0 ? line.size() : space).trimmed();
    const QString rest = space < 0 ? QString() : line.mid(space + 1);
    const QStringList args = rest.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Gets the raw rest because splitting and rejoining would lose repeated spaces inside a value.
    if (verb == QLatin1String("set"))
        return setSymbol(rest, error);
    if (verb == QLatin1String("get"))
        return getSymbol(rest.trimmed(), data, error);
    if (verb == QLatin1String("fail"))
        return fail(args, error);
    // When the argument count does not fit, the line falls through to the runtime and ends as an
    // unknown command unless the runtime takes it.
    if (verb == QLatin1String("unfail") && args.size() == 1) {
        m_ads->clearFailure(args.first());
        return true;
    }
    if (verb == QLatin1String("stall"))
        return stall(args, error);
    if (verb == QLatin1String("drop") && args.isEmpty()) {
        m_ads->dropConnections();
        return true;
    }
    if (verb == QLatin1String("refuse"))
        return refuse(args, error);
    if (verb == QLatin1String("malform"))
        return malform(args, error);
    if (verb == QLatin1String("log") && args.isEmpty()) {
        *data = m_ads->logLines();
        return true;
    }
    if (verb == QLatin1String("log") && args == QStringList{QStringLiteral("clear")}) {
        m_ads->clearLog();
        return true;
    }
    if (verb == QLatin1String("counters") && args.isEmpty()) {
        counters(data);
        return true;
    }
    if (verb == QLatin1String("peer") && args.isEmpty()) {
        peer(data);
        return true;
    }
    // Merely acknowledges; readLines emits the signal once the reply has been written.
    if (verb == QLatin1String("quit"))
        return true;
    switch (m_runtime->command(verb, args, data, error)) {
    case PlcRuntime::CommandResult::Done: return true;
    case PlcRuntime::CommandResult::Failed: return false;
    case PlcRuntime::CommandResult::Unknown: break;
    }
    *error = QStringLiteral("unknown command: %1").arg(line);
    return false;
}

bool ControlServer::setSymbol(const QString &rest, QString *error)
{
    // "set Main.text a b" yields the name "Main.text" and the value "a b". Without a second space
    // the value is empty, and is still passed on.
    const int space = rest.indexOf(QLatin1Char(' '));
    const QString name = space < 0 ? rest : rest.left(space);
    const QString value = space < 0 ? QString() : rest.mid(space + 1);
    const int index = m_symbols->indexOf(name);
    if (index < 0) {
        *error = QStringLiteral("unknown symbol %1").arg(name);
        return false;
    }
    // The order matters: the runtime may veto the value before the table stores it, and symbolSet
    // is called only once both have succeeded.
    if (!m_runtime->acceptsValue(index, value, error) || !m_symbols->setText(index, value, error))
        return false;
    m_runtime->symbolSet(index);
    return true;
}

bool ControlServer::getSymbol(const QString &name, QStringList *data, QString *error)
{
    const int index = m_symbols->indexOf(name);
    if (index < 0) {
        *error = QStringLiteral("unknown symbol %1").arg(name);
        return false;
    }
    data->append(m_symbols->text(index));
    return true;
}

bool ControlServer::fail(const QStringList &args, QString *error)
{
    // Used when no code is given; a third argument replaces it.
    quint32 code = 0x710;
    // Arguments are checked completely before the first setFailure, so a rejected command changes
    // nothing.
    if (args.size() < 2 || args.size() > 3 || (args.size() == 3 && !parseCode(args[2], &code))) {
        *error = QStringLiteral("usage: fail <symbol> <lookup|read|write|any> [code]");
        return false;
    }
    const QString &access = args[1];
    static const QStringList kinds{"lookup", "read", "write", "any"};
    if (!kinds.contains(access)) {
        *error = QStringLiteral("unknown access %1").arg(access);
        return false;
    }
    using A = AdsServer::Access;
    // "any" is no access kind of its own: it sets the same code separately for lookup, read and
    // write.
    const bool any = access == QLatin1String("any");
    if (any || access == QLatin1String("lookup"))
        m_ads->setFailure(args[0], A::Lookup, code);
    if (any || access == QLatin1String("read"))
        m_ads->setFailure(args[0], A::Read, code);
    if (any || access == QLatin1String("write"))
        m_ads->setFailure(args[0], A::Write, code);
    return true;
}

bool ControlServer::stall(const QStringList &args, QString *error)
{
    bool ok = false;
    if (args == QStringList{QStringLiteral("on")} || args == QStringList{QStringLiteral("off")}) {
        m_ads->setStalled(args.first() == QLatin1String("on"));
        return true;
    }
    if (args.size() == 2 && args[0] == QLatin1String("after")) {
        // "stall after 3" passes 3 on. Zero is accepted; negative or non-numeric counts end in the
        // usage error.
        const int n = args[1].toInt(&ok);
        if (ok && n >= 0) {
            m_ads->stallAfter(n);
            return true;
        }
    }
    *error = QStringLiteral("usage: stall on|off|after <n>");
    return false;
}

bool ControlServer::refuse(const QStringList &args, QString *error)
{
    // Unlike the other switches this one can fail, so the server's own result and error text
    // become the reply.
    if (args == QStringList{QStringLiteral("on")} || args == QStringList{QStringLiteral("off")})
        return m_ads->setRefusing(args.first() == QLatin1String("on"), error);
    *error = QStringLiteral("usage: refuse on|off");
    return false;
}

bool ControlServer::malform(const QStringList &args, QString *error)
{
    using M = AdsServer::Malform;
    static const QHash<QString, M> kinds{
        {"split", M::Split},         {"merge", M::Merge},   {"badinvoke", M::BadInvoke},
        {"badlength", M::BadLength}, {"badcmd", M::BadCmd}, {"short", M::Short},
        {"none", M::None},
    };
    if (args.size() != 1 || !kinds.contains(args.first())) {
        *error = QStringLiteral("usage: malform split|merge|badinvoke|badlength|badcmd|short");
        return false;
    }
    // The lookup is sure to find an entry, as unknown words were turned away above.
    m_ads->setMalform(kinds.value(args.first()));
    return true;
}

void ControlServer::counters(QStringList *data)
{
    // A reference suffices because the PLC lock is held until the lines are built.
    const AdsServer::Counters &c = m_ads->counters();
    // Writes "key value" pairs, such as "reads 12", one per reply line.
    const auto line = [data](const char *key, qint64 value) {
        data->append(QStringLiteral("%1 %2").arg(QLatin1String(key)).arg(value));
    };
    line("connections", c.connections);
    line("requests", c.requests);
    line("lookups", c.lookups);
    line("reads", c.reads);
    line("writes", c.writes);
    line("releases", c.releases);
    line("open_handles", m_ads->openHandles());
    line("open_connections", m_ads->openConnections());
    line("frames_in", c.framesIn);
    line("errors", c.errors);
}

void ControlServer::peer(QStringList *data)
{
    const AdsServer::Peer p = m_ads->peer();
    data->append(QStringLiteral("source_netid ") + netIdText(p.sourceNetId));
    data->append(QStringLiteral("source_port %1").arg(p.sourcePort));
    data->append(QStringLiteral("target_netid ") + netIdText(p.targetNetId));
    data->append(QStringLiteral("target_port %1").arg(p.targetPort));
}
