#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>
#include <memory>

// A port of 127.0.0.1 that nobody listens on just now (0 when none could be found): a site that is not there.
inline quint16 closedPort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

// A small HTTP server on 127.0.0.1 for the tests: fixed replies per path, or no answer at all; over TLS with
// a certificate for 127.0.0.1 that a test trusts with trustCertificate().
class HttpTestServer {
public:
    struct Reply {
        QByteArray body;
        QByteArray contentType = "text/plain; charset=utf-8";
        int status = 200;
        bool silent = false;             // accept the connection and never answer
        qint64 endless = 0;              // after the body, this many more bytes of 'a', sent as the client takes them
        bool withLength = true;          // false: no Content-Length, the body ends when the connection closes
        QByteArray location = {};        // the Location header of a redirect
        QByteArray contentEncoding = {}; // the Content-Encoding header; the body is sent as it stands
    };
    enum class Scheme { Http, Https };

    explicit HttpTestServer(Scheme scheme = Scheme::Http) : m_scheme(scheme)
    {
        if (scheme == Scheme::Https) {
            auto *tls = new QSslServer;
            QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
            configuration.setLocalCertificate(certificate());
            configuration.setPrivateKey(QSslKey(QByteArray(kKey), QSsl::Ec));
            tls->setSslConfiguration(configuration);
            m_server.reset(tls);
        } else {
            m_server = std::make_unique<QTcpServer>();
        }
        // A TLS connection is pending only once its handshake is done.
        const auto take = [this] {
            while (QTcpSocket *socket = m_server->nextPendingConnection())
                serve(socket);
        };
        QObject::connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, m_server.get(), take);
        m_server->listen(QHostAddress::LocalHost, 0);
    }

    ~HttpTestServer()
    {
        for (const QPointer<QTcpSocket> &s : m_held)
            if (s)
                s->abort();
    }

    bool isListening() const { return m_server->isListening(); }
    QString base() const
    {
        return QStringLiteral("%1://127.0.0.1:%2")
            .arg(m_scheme == Scheme::Https ? QStringLiteral("https") : QStringLiteral("http"))
            .arg(m_server->serverPort());
    }

    // The self-signed certificate of the TLS servers, valid for 127.0.0.1 from 2000 to 2100.
    static QSslCertificate certificate() { return QSslCertificate(QByteArray(kCertificate)); }
    // Clients of this process trust the TLS servers from now on.
    static void trustCertificate()
    {
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.addCaCertificate(certificate());
        QSslConfiguration::setDefaultConfiguration(configuration);
    }

    void setReply(const QByteArray &path, const Reply &reply) { m_replies.insert(path, reply); }
    int requests(const QByteArray &path) const { return m_requests.value(path); }
    // Requests for any path.
    int requests() const
    {
        int all = 0;
        for (int n : m_requests)
            all += n;
        return all;
    }
    // Bytes of body sent for the path so far.
    qint64 sent(const QByteArray &path) const { return m_sent.value(path); }
    // Replies for the path that left the server whole: every byte written, and the connection closed.
    int answered(const QByteArray &path) const { return m_answered.value(path); }

private:
    void serve(QTcpSocket *socket)
    {
        m_held.append(socket);
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            buffer->append(socket->readAll());
            if (!buffer->contains("\r\n\r\n"))
                return;
            const QList<QByteArray> line = buffer->left(buffer->indexOf("\r\n")).split(' ');
            buffer->clear();
            const QByteArray path = line.size() > 1 ? line.at(1) : QByteArray("/");
            m_requests[path] += 1;
            const Reply reply = m_replies.value(path, Reply{"not found", "text/plain; charset=utf-8", 404});
            if (reply.silent)
                return;
            QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + " X\r\n";
            if (!reply.contentType.isEmpty())
                head += "Content-Type: " + reply.contentType + "\r\n";
            if (reply.withLength)
                head += "Content-Length: " + QByteArray::number(reply.body.size() + reply.endless) + "\r\n";
            if (!reply.location.isEmpty())
                head += "Location: " + reply.location + "\r\n";
            if (!reply.contentEncoding.isEmpty())
                head += "Content-Encoding: " + reply.contentEncoding + "\r\n";
            head += "Connection: close\r\nCache-Control: no-store\r\n\r\n";
            QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket, path] {
                if (socket->property("whole").toBool() && socket->bytesToWrite() == 0)
                    m_answered[path] += 1;
            });
            socket->write(head + reply.body);
            m_sent[path] += reply.body.size();
            if (reply.endless > 0)
                stream(socket, path, reply.endless);
            else
                closeWhenWritten(socket);
        });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

    // Sends the endless part a piece at a time, only as fast as the client reads it, so that the test's
    // own memory stays small.
    void stream(QTcpSocket *socket, const QByteArray &path, qint64 total)
    {
        auto left = std::make_shared<qint64>(total);
        auto more = [this, socket, path, left] {
            static const QByteArray piece(64 * 1024, 'a');
            while (*left > 0 && socket->bytesToWrite() < 4 * piece.size()) {
                const qint64 n = std::min<qint64>(*left, piece.size());
                socket->write(piece.constData(), n);
                *left -= n;
                m_sent[path] += n;
            }
            if (*left == 0)
                closeWhenWritten(socket);
        };
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, more);
        more();
    }

    static void closeWhenWritten(QTcpSocket *socket)
    {
        socket->setProperty("whole", true);
        socket->disconnectFromHost();
    }

    // Made for these tests only, with no other use: openssl ca -selfsign, P-256, CN and IP 127.0.0.1.
    static constexpr const char *kCertificate = R"(-----BEGIN CERTIFICATE-----
MIIBXTCCAQKgAwIBAgIBATAKBggqhkjOPQQDAjAUMRIwEAYDVQQDDAkxMjcuMC4w
LjEwIBcNMDAwMTAxMDAwMDAwWhgPMjEwMDAxMDEwMDAwMDBaMBQxEjAQBgNVBAMM
CTEyNy4wLjAuMTBZMBMGByqGSM49AgEGCCqGSM49AwEHA0IABKSsd62ZfgH455wK
dqqyQCq/ktTB88aCX/DCNdouHNO43npjcnNyNbfquSmYOeCe9xJuCbR216htoOTy
OTXVKRyjQzBBMA8GA1UdEwEB/wQFMAMBAf8wDwYDVR0RBAgwBocEfwAAATAdBgNV
HQ4EFgQUgx0k3G55afzOpMppE6uVQlqQVt0wCgYIKoZIzj0EAwIDSQAwRgIhAN2f
/22m/6GL9lBWoIy/o++/D3RcPohURTnlu9npTkyBAiEA4hSrfSfJvDYOmO44dmao
jb0YL9Gt+aeprbHhXZbEYoQ=
-----END CERTIFICATE-----
)";
    static constexpr const char *kKey = R"(-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgV+GbhcO6QTbncmXH
6fbBNkkRBFQTfVGAKR3huJhss1GhRANCAASkrHetmX4B+OecCnaqskAqv5LUwfPG
gl/wwjXaLhzTuN56Y3JzcjW36rkpmDngnvcSbgm0dteobaDk8jk11Skc
-----END PRIVATE KEY-----
)";

    Scheme m_scheme;
    std::unique_ptr<QTcpServer> m_server;
    QHash<QByteArray, Reply> m_replies;
    QHash<QByteArray, int> m_requests;
    QHash<QByteArray, qint64> m_sent;
    QHash<QByteArray, int> m_answered;
    QList<QPointer<QTcpSocket>> m_held;
};
