#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QQueue>
#include <QUrl>

class QTcpServer;
class QTcpSocket;

using FakeHttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// One request as the server received it.
struct RecordedRequest {
    QByteArray method;
    QByteArray target; // path and query, as sent
    FakeHttpHeaders headers; // in the order received, names as sent
    QByteArray body;

    QByteArray path() const;  // target without the query
    QByteArray query() const; // after "?", or empty
    bool hasHeader(const QByteArray &name) const;
    QByteArray header(const QByteArray &name) const; // first value, case-insensitive name
    QList<QByteArray> headerNames() const;           // lower-cased, in order
    // The headers the caller set: all but those the HTTP stack adds itself
    // (Host, Content-Length, Connection, Accept-Encoding, Accept-Language, User-Agent,
    // and Cache-Control and Pragma on a GET).
    FakeHttpHeaders callerHeaders() const;
};

// How the server answers one request.
struct ScriptedReply {
    int status = 200;
    QByteArray body;
    FakeHttpHeaders headers; // besides Content-Length (unless omitContentLength) and Connection
    int delayMs = 0;         // before the status line is sent
    bool hang = false;       // never answer (the client's deadline must end it)
    int chunkSize = 0;       // > 0: the body goes out in pieces ...
    int chunkIntervalMs = 0; // ... this far apart
    bool omitContentLength = false; // no Content-Length: the body ends when the connection closes
    qint64 declaredLength = -1;     // >= 0: the Content-Length sent instead of the body's size
    qint64 stallAfterBytes = -1;    // >= 0: sends this much of the body, then nothing, and keeps the connection

    static ScriptedReply json(int status, QByteArray body);
    static ScriptedReply text(int status, QByteArray body);
    static ScriptedReply redirect(int status, QByteArray location);
};

// A plain HTTP/1.1 server on 127.0.0.1 for tests: records every request and
// answers from a script. Replies are chosen in this order: the next queued
// reply for the request's method and path, the next queued reply for any
// route, the standing reply of the route, the default reply (404).
// Every answer closes the connection.
class FakeHttpServer : public QObject {
    Q_OBJECT
public:
    explicit FakeHttpServer(QObject *parent = nullptr); // listens on a free port
    ~FakeHttpServer() override;

    bool isListening() const;
    quint16 port() const;
    QUrl baseUrl() const; // "http://127.0.0.1:<port>"
    QUrl url(const QString &path) const;
    // Makes this server the maker's functions host, or its API host, in the
    // settings in force.
    void serveAsFunctionsHost() const;
    void serveAsApiHost() const;

    void setDefaultReply(ScriptedReply reply);
    void setReply(const QByteArray &method, const QByteArray &path, ScriptedReply reply);
    void enqueueReply(ScriptedReply reply);
    void enqueueReply(const QByteArray &method, const QByteArray &path, ScriptedReply reply);

    const QList<RecordedRequest> &requests() const { return m_requests; }
    int requestCount() const { return int(m_requests.size()); }
    RecordedRequest lastRequest() const { return m_requests.isEmpty() ? RecordedRequest{} : m_requests.last(); }
    QList<RecordedRequest> requestsTo(const QByteArray &path) const;
    void clearRequests() { m_requests.clear(); }
    // Spins the event loop until `count` requests arrived; false after timeoutMs.
    bool waitForRequests(int count, int timeoutMs = 5000);

signals:
    void requestReceived(const RecordedRequest &request);

private:
    struct Connection {
        QPointer<QTcpSocket> socket;
        QByteArray buffer;
        bool done = false;
    };

    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    ScriptedReply replyFor(const RecordedRequest &request);
    void answer(QTcpSocket *socket, const ScriptedReply &reply);
    void sendBody(QPointer<QTcpSocket> socket, QByteArray rest, int chunkSize, int intervalMs, bool close);

    QTcpServer *m_server = nullptr;
    QHash<QTcpSocket *, Connection> m_connections;
    QList<RecordedRequest> m_requests;
    ScriptedReply m_default = ScriptedReply::text(404, "not found");
    QHash<QByteArray, ScriptedReply> m_routes;
    QHash<QByteArray, QQueue<ScriptedReply>> m_routeQueues;
    QQueue<ScriptedReply> m_queue;
};
