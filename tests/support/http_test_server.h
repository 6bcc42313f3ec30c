#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

// A small HTTP server on 127.0.0.1 for the tests: fixed replies per path, or no answer at all.
class HttpTestServer {
public:
    struct Reply {
        QByteArray body;
        QByteArray contentType = "text/plain; charset=utf-8";
        int status = 200;
        bool silent = false; // accept the connection and never answer
    };

    HttpTestServer()
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                serve(socket);
        });
        m_server.listen(QHostAddress::LocalHost, 0);
    }

    ~HttpTestServer()
    {
        for (const QPointer<QTcpSocket> &s : m_held)
            if (s)
                s->abort();
    }

    bool isListening() const { return m_server.isListening(); }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }

    void setReply(const QByteArray &path, const Reply &reply) { m_replies.insert(path, reply); }
    int requests(const QByteArray &path) const { return m_requests.value(path); }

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
            const Reply reply = m_replies.value(path, Reply{"not found", "text/plain; charset=utf-8", 404, false});
            if (reply.silent)
                return;
            QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + " X\r\nContent-Type: " +
                              reply.contentType + "\r\nContent-Length: " + QByteArray::number(reply.body.size()) +
                              "\r\nConnection: close\r\nCache-Control: no-store\r\n\r\n";
            socket->write(head + reply.body);
            socket->disconnectFromHost();
        });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

    QTcpServer m_server;
    QHash<QByteArray, Reply> m_replies;
    QHash<QByteArray, int> m_requests;
    QList<QPointer<QTcpSocket>> m_held;
};
