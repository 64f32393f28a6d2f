#include "fake_http_server.h"

#include "core/build_config.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

namespace {

QByteArray routeKey(const QByteArray &method, const QByteArray &path) { return method.toUpper() + ' ' + path; }

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

} // namespace

QByteArray RecordedRequest::path() const
{
    const int q = target.indexOf('?');
    return q < 0 ? target : target.left(q);
}

QByteArray RecordedRequest::query() const
{
    const int q = target.indexOf('?');
    return q < 0 ? QByteArray() : target.mid(q + 1);
}

bool RecordedRequest::hasHeader(const QByteArray &name) const
{
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QByteArray RecordedRequest::header(const QByteArray &name) const
{
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

QList<QByteArray> RecordedRequest::headerNames() const
{
    QList<QByteArray> names;
    for (const auto &h : headers)
        names << h.first.toLower();
    return names;
}

FakeHttpHeaders RecordedRequest::callerHeaders() const
{
    // Cache-Control and Pragma: the client asks every GET past any cache.
    static const QList<QByteArray> transport{"host",           "content-length",  "connection", "accept-encoding",
                                             "accept-language", "user-agent",     "cache-control", "pragma"};
    FakeHttpHeaders out;
    for (const auto &h : headers)
        if (!transport.contains(h.first.toLower()))
            out.append(h);
    return out;
}

ScriptedReply ScriptedReply::json(int status, QByteArray body)
{
    ScriptedReply r;
    r.status = status;
    r.body = std::move(body);
    r.headers = {{"Content-Type", "application/json; charset=utf-8"}};
    return r;
}

ScriptedReply ScriptedReply::text(int status, QByteArray body)
{
    ScriptedReply r;
    r.status = status;
    r.body = std::move(body);
    r.headers = {{"Content-Type", "text/plain; charset=utf-8"}};
    return r;
}

ScriptedReply ScriptedReply::redirect(int status, QByteArray location)
{
    ScriptedReply r;
    r.status = status;
    r.headers = {{"Location", std::move(location)}};
    return r;
}

FakeHttpServer::FakeHttpServer(QObject *parent) : QObject(parent), m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &FakeHttpServer::onNewConnection);
    m_server->listen(QHostAddress::LocalHost, 0);
}

FakeHttpServer::~FakeHttpServer()
{
    const auto connections = std::exchange(m_connections, {});
    for (const auto &c : connections) {
        if (!c.socket)
            continue;
        c.socket->disconnect(this);
        c.socket->abort();
    }
}

bool FakeHttpServer::isListening() const { return m_server->isListening(); }
quint16 FakeHttpServer::port() const { return m_server->serverPort(); }

QUrl FakeHttpServer::baseUrl() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port())); }

QUrl FakeHttpServer::url(const QString &path) const
{
    return QUrl(baseUrl().toString() + (path.startsWith(QLatin1Char('/')) ? path : QLatin1Char('/') + path));
}

void FakeHttpServer::setDefaultReply(ScriptedReply reply) { m_default = std::move(reply); }

void FakeHttpServer::setReply(const QByteArray &method, const QByteArray &path, ScriptedReply reply)
{
    m_routes.insert(routeKey(method, path), std::move(reply));
}

void FakeHttpServer::enqueueReply(ScriptedReply reply) { m_queue.enqueue(std::move(reply)); }

void FakeHttpServer::enqueueReply(const QByteArray &method, const QByteArray &path, ScriptedReply reply)
{
    m_routeQueues[routeKey(method, path)].enqueue(std::move(reply));
}

QList<RecordedRequest> FakeHttpServer::requestsTo(const QByteArray &path) const
{
    QList<RecordedRequest> out;
    for (const auto &r : m_requests)
        if (r.path() == path)
            out << r;
    return out;
}

bool FakeHttpServer::waitForRequests(int count, int timeoutMs)
{
    return QTest::qWaitFor([&] { return requestCount() >= count; }, timeoutMs);
}

void FakeHttpServer::onNewConnection()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        m_connections.insert(socket, Connection{socket, {}, false});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_connections.remove(socket);
            socket->deleteLater();
        });
    }
}

void FakeHttpServer::onReadyRead(QTcpSocket *socket)
{
    auto it = m_connections.find(socket);
    if (it == m_connections.end() || it->done)
        return;
    it->buffer += socket->readAll();
    const int headerEnd = it->buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;

    RecordedRequest request;
    const QList<QByteArray> lines = it->buffer.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    qsizetype contentLength = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const int colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed();
        const QByteArray value = line.mid(colon + 1).trimmed();
        request.headers.append({name, value});
        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
            contentLength = value.toLongLong();
    }
    const qsizetype bodyStart = headerEnd + 4;
    if (it->buffer.size() - bodyStart < contentLength)
        return; // wait for the rest of the body
    request.body = it->buffer.mid(bodyStart, contentLength);
    it->done = true;

    m_requests.append(request);
    const ScriptedReply reply = replyFor(request);
    emit requestReceived(request);
    if (reply.hang)
        return;
    QPointer<QTcpSocket> guard(socket);
    if (reply.delayMs > 0) {
        QTimer::singleShot(reply.delayMs, this, [this, guard, reply] {
            if (guard)
                answer(guard, reply);
        });
    } else {
        answer(socket, reply);
    }
}

ScriptedReply FakeHttpServer::replyFor(const RecordedRequest &request)
{
    const QByteArray key = routeKey(request.method, request.path());
    auto queue = m_routeQueues.find(key);
    if (queue != m_routeQueues.end() && !queue->isEmpty())
        return queue->dequeue();
    if (!m_queue.isEmpty())
        return m_queue.dequeue();
    auto route = m_routes.constFind(key);
    if (route != m_routes.cend())
        return *route;
    return m_default;
}

void FakeHttpServer::answer(QTcpSocket *socket, const ScriptedReply &reply)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
    for (const auto &h : reply.headers)
        head += h.first + ": " + h.second + "\r\n";
    if (!reply.closeDelimited)
        head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    head += "Connection: close\r\n\r\n";
    socket->write(head);
    sendBody(socket, reply.body, reply.chunkSize, reply.chunkIntervalMs);
}

void FakeHttpServer::sendBody(QPointer<QTcpSocket> socket, QByteArray rest, int chunkSize, int intervalMs)
{
    if (!socket)
        return;
    if (chunkSize <= 0 || rest.size() <= chunkSize) {
        socket->write(rest);
        socket->disconnectFromHost();
        return;
    }
    socket->write(rest.left(chunkSize));
    socket->flush();
    QTimer::singleShot(intervalMs, this, [this, socket, rest = rest.mid(chunkSize), chunkSize, intervalMs] {
        sendBody(socket, rest, chunkSize, intervalMs);
    });
}

void FakeHttpServer::serveAsFunctionsHost() const
{
    BuildConfig c = BuildConfig::instance();
    c.functionsBase = baseUrl();
    BuildConfig::set(c);
}

void FakeHttpServer::serveAsApiHost() const
{
    BuildConfig c = BuildConfig::instance();
    c.apiBase = baseUrl();
    BuildConfig::set(c);
}
