#pragma once

// A desktop session manager of its own for one test: the X session management protocol (XSMP) over a local
// ICE socket, as a desktop's manager speaks it at a logout. A program started with address() in
// SESSION_MANAGER registers with it; the test then asks it to save (SaveYourself), answers its request to
// interact, cancels the shutdown or tells it to die, and reads what the program answered in events().
// Needs libSM and libICE (libsm-dev).

#include <QList>
#include <QObject>
#include <QSocketNotifier>
#include <QString>
#include <QStringList>

#include <cstdlib>

#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>

extern "C" int _IceTransNoListen(const char *protocol); // libICE's own; keeps the manager off the network

class OwnSessionManager : public QObject {
public:
    OwnSessionManager()
    {
        // libICE's default handlers end the process on a broken connection: here it only ends the client.
        IceSetIOErrorHandler([](IceConn) {});
        IceSetErrorHandler([](IceConn, Bool, int, unsigned long, int, int, IcePointer) {});
        SmsSetErrorHandler([](SmsConn, Bool, int, unsigned long, int, int, SmPointer) {});
        char error[256] = {};
        if (!SmsInitialize("vesko-test", "1.0", &OwnSessionManager::newClient, this, &OwnSessionManager::anyHost,
                           sizeof error, error))
            return;
        _IceTransNoListen("tcp"); // the local socket only
        int count = 0;
        if (!IceListenForConnections(&count, &m_listening, sizeof error, error))
            return;
        m_listeningCount = count;
        for (int i = 0; i < count; ++i) {
            IceSetHostBasedAuthProc(m_listening[i], &OwnSessionManager::anyHost);
            auto *notifier =
                new QSocketNotifier(IceGetListenConnectionNumber(m_listening[i]), QSocketNotifier::Read, this);
            const IceListenObj listening = m_listening[i];
            connect(notifier, &QSocketNotifier::activated, this, [this, listening] { accept(listening); });
        }
        char *ids = IceComposeNetworkIdList(count, m_listening);
        m_address = QString::fromLatin1(ids);
        std::free(ids);
    }
    ~OwnSessionManager() override
    {
        for (Client &c : m_clients)
            drop(c);
        if (m_listening)
            IceFreeListenObjs(m_listeningCount, m_listening);
    }
    OwnSessionManager(const OwnSessionManager &) = delete;
    OwnSessionManager &operator=(const OwnSessionManager &) = delete;

    // For SESSION_MANAGER; empty when the manager could not start.
    QString address() const { return m_address; }
    // What the client did, in order: "registered", "interact request", "interact done, cancel",
    // "interact done", "save done, success", "save done, failure", "closed".
    QStringList events() const { return m_events; }
    bool hasClient() const { return registered() != nullptr; }

    // A logout asks the client to save: global and local state, shutting down, with or without leave to
    // interact with the user (granted at once when asked for).
    void saveYourself(bool mayInteract)
    {
        if (SmsConn c = registered())
            SmsSaveYourself(c, SmSaveBoth, True, mayInteract ? SmInteractStyleAny : SmInteractStyleNone, False);
    }
    // The logout does not happen after all (a client cancelled it, say).
    void shutdownCancelled()
    {
        if (SmsConn c = registered())
            SmsShutdownCancelled(c);
    }
    // The end of the session.
    void die()
    {
        if (SmsConn c = registered())
            SmsDie(c);
    }

private:
    struct Client {
        IceConn ice = nullptr;
        SmsConn sms = nullptr;
        bool registered = false;
        QSocketNotifier *notifier = nullptr;
    };

    static Bool anyHost(char *) { return True; }

    SmsConn registered() const
    {
        for (const Client &c : m_clients)
            if (c.registered && c.sms)
                return c.sms;
        return nullptr;
    }

    void accept(IceListenObj listening)
    {
        IceAcceptStatus status;
        IceConn ice = IceAcceptConnection(listening, &status);
        if (!ice)
            return;
        Client client;
        client.ice = ice;
        client.notifier = new QSocketNotifier(IceConnectionNumber(ice), QSocketNotifier::Read, this);
        connect(client.notifier, &QSocketNotifier::activated, this, [this, ice] { process(ice); });
        m_clients.append(client);
    }

    void process(IceConn ice)
    {
        const IceProcessMessagesStatus status = IceProcessMessages(ice, nullptr, nullptr);
        if (status == IceProcessMessagesIOError || status == IceProcessMessagesConnectionClosed ||
            IceConnectionStatus(ice) == IceConnectRejected) {
            for (qsizetype i = 0; i < m_clients.size(); ++i) {
                if (m_clients[i].ice == ice) {
                    if (m_clients[i].registered)
                        m_events.append(QStringLiteral("closed"));
                    drop(m_clients[i]);
                    m_clients.removeAt(i);
                    break;
                }
            }
        }
    }

    static void drop(Client &c)
    {
        if (c.notifier) {
            c.notifier->setEnabled(false);
            c.notifier->deleteLater(); // it may be the one whose signal is being handled
        }
        if (c.sms)
            SmsCleanUp(c.sms);
        if (c.ice) {
            IceSetShutdownNegotiation(c.ice, False);
            IceCloseConnection(c.ice);
        }
        c = Client();
    }

    Client *clientOf(SmsConn sms)
    {
        const IceConn ice = SmsGetIceConnection(sms);
        for (Client &c : m_clients) {
            if (c.ice == ice) {
                c.sms = sms;
                return &c;
            }
        }
        return nullptr;
    }

    static Status newClient(SmsConn sms, SmPointer data, unsigned long *mask, SmsCallbacks *callbacks, char **)
    {
        auto *self = static_cast<OwnSessionManager *>(data);
        self->clientOf(sms);
        *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask |
                SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask | SmsSaveYourselfDoneProcMask |
                SmsCloseConnectionProcMask | SmsSetPropertiesProcMask | SmsDeletePropertiesProcMask |
                SmsGetPropertiesProcMask;
        callbacks->register_client = {&OwnSessionManager::registerClient, self};
        callbacks->interact_request = {[](SmsConn c, SmPointer d, int) {
                                           static_cast<OwnSessionManager *>(d)->m_events.append(
                                               QStringLiteral("interact request"));
                                           SmsInteract(c);
                                       },
                                       self};
        callbacks->interact_done = {[](SmsConn, SmPointer d, Bool cancel) {
                                        static_cast<OwnSessionManager *>(d)->m_events.append(
                                            cancel ? QStringLiteral("interact done, cancel")
                                                   : QStringLiteral("interact done"));
                                    },
                                    self};
        callbacks->save_yourself_request = {[](SmsConn, SmPointer, int, Bool, int, Bool, Bool) {}, self};
        callbacks->save_yourself_phase2_request = {[](SmsConn c, SmPointer) { SmsSaveYourselfPhase2(c); }, self};
        callbacks->save_yourself_done = {[](SmsConn, SmPointer d, Bool success) {
                                             static_cast<OwnSessionManager *>(d)->m_events.append(
                                                 success ? QStringLiteral("save done, success")
                                                         : QStringLiteral("save done, failure"));
                                         },
                                         self};
        callbacks->close_connection = {
            [](SmsConn, SmPointer, int count, char **reasons) { SmFreeReasons(count, reasons); }, self};
        callbacks->set_properties = {[](SmsConn, SmPointer, int count, SmProp **props) {
                                         for (int i = 0; i < count; ++i)
                                             SmFreeProperty(props[i]);
                                         std::free(props);
                                     },
                                     self};
        callbacks->delete_properties = {[](SmsConn, SmPointer, int count, char **names) {
                                            for (int i = 0; i < count; ++i)
                                                std::free(names[i]);
                                            std::free(names);
                                        },
                                        self};
        callbacks->get_properties = {[](SmsConn c, SmPointer) { SmsReturnProperties(c, 0, nullptr); }, self};
        return 1;
    }

    static Status registerClient(SmsConn sms, SmPointer data, char *previousId)
    {
        auto *self = static_cast<OwnSessionManager *>(data);
        std::free(previousId);
        char *id = SmsGenerateClientID(sms);
        const Status ok = id && SmsRegisterClientReply(sms, id);
        std::free(id);
        if (Client *c = self->clientOf(sms); c && ok) {
            c->registered = true;
            self->m_events.append(QStringLiteral("registered"));
        }
        return ok;
    }

    IceListenObj *m_listening = nullptr;
    int m_listeningCount = 0;
    QString m_address;
    QList<Client> m_clients;
    QStringList m_events;
};
