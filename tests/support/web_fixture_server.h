#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QSslKey>
#include <QTemporaryDir>

class QSslServer;

// A local HTTPS server for web-engine tests. Its self-signed certificate is
// made with openssl when the server starts; only the test harness accepts it.
// Tests reach it under the ".test" host names through Chromium's host
// resolver rules (see WebTestHarness).
class WebFixtureServer : public QObject {
    Q_OBJECT
public:
    struct Response {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "text/html; charset=utf-8";
        QList<QByteArray> headers; // extra raw header lines, e.g. "Set-Cookie: a=b"
    };
    struct Request {
        QByteArray method;
        QByteArray path;
        QByteArray host;
        QList<QByteArray> cookieNames; // names only
    };

    explicit WebFixtureServer(QObject *parent = nullptr);
    ~WebFixtureServer() override;

    // Makes the certificate and listens on 127.0.0.1. False when openssl or
    // TLS is not available (tests then skip).
    bool start(QString *error = nullptr);
    quint16 port() const;

    // Answers for a path (without the query); others get 404.
    void route(const QByteArray &path, Response response);
    QList<Request> requests;

private:
    void serve(class QSslSocket *socket);

    QTemporaryDir m_dir;
    QSslServer *m_server = nullptr;
    QHash<QByteArray, Response> m_routes;
};
