#pragma once
// The server's side of a lost answer, for tests of what a window does when the link of its write drops
// (PostgreSQL with MIRT_TEST_PG_CTL: the test program's own server, see mirt_add_test's OWN_SERVER).
#include "RelayWire.h"
#include "TestSupport.h"
#include "data/Connection.h"
#include "data/DbError.h"
#include "data/UnsettledSave.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QSemaphore>
#include <QThread>
#include <QtTest>

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <vector>

namespace LostAnswer {

using Platform::Connection;
using Platform::DbError;

// A window's add as the windows do it: the save's unknown outcome is kept; the next press settles it
// first (writing nothing while it cannot be learned), and a stored add is continued as an edit of its row.
struct Window {
    Platform::ConnectionInfo info;
    Platform::UnsettledSave unsettled;
    bool added = false;

    // "settled", "not yet: " and why, or the failure.
    QString settle() {
        try {
            if (unsettled.pending() && unsettled.settle(info) == Platform::Outcome::Stored) added = true;
            return QStringLiteral("settled");
        } catch (const DbError& e) {
            return e.number() == DbError::OutcomeNotYetKnown ? QStringLiteral("not yet: ") + e.description()
                                                             : e.description();
        }
    }
    // "saved", "unknown" or the failure.
    QString write() {
        try {
            Platform::Transaction t(info);
            if (added)
                t.execute(QStringLiteral("UPDATE T SET V = ? WHERE ID = 1"), {7});
            else
                t.execute(QStringLiteral("INSERT INTO T (ID, V) VALUES (1, ?)"), {7});
            t.commit();
            added = true;
            return QStringLiteral("saved");
        } catch (const DbError& e) {
            return unsettled.keep(e) ? QStringLiteral("unknown") : e.description();
        }
    }
};

// How many rows the window's table holds.
inline int rowsOf(const Platform::ConnectionInfo& admin) {
    Connection c;
    c.open(admin);
    return c.query(QStringLiteral("SELECT COUNT(*) FROM T")).value(0).toInt();
}

inline const QString kLost = QStringLiteral("与数据库的连接已断开");

// When the link of the clerk's write is ended.
enum Moment {
    BeforeTheWrite, // every link ended before the press: the write goes over a new one
    WhileItWaits,   // the write waits for a lock another client holds, and its session is ended
    AfterCommit,    // the server committed and its answer is held back (a synchronous standby that never
                    // comes), and the session is ended before the answer
    OutcomeHidden,  // as AfterCommit, and the server stops with it, so no new link can ask
};

inline bool serverControl(const QString& action) {
    const QString ctl = qEnvironmentVariable("MIRT_TEST_PG_CTL");
    return !ctl.isEmpty() && QProcess::execute(ctl, {action}) == 0;
}

// The client backends of the database other than the asking one.
inline const QString kOthers = QStringLiteral("FROM pg_stat_activity WHERE datname = current_database() AND "
                                              "pid <> pg_backend_pid() AND backend_type = 'client backend'");

// The database as the program sees it under a plain role (no superuser, no role attributes): every table
// and sequence of the schema granted, nothing more. Call once the tables exist.
inline Platform::ConnectionInfo plainRole(const Platform::ConnectionInfo& info) {
    Connection admin;
    admin.open(info);
    Platform::ConnectionInfo clerk = info;
    clerk.user = QStringLiteral("mirt_clerk");
    clerk.password = QStringLiteral("clerk-pw");
    if (admin.query(QStringLiteral("SELECT COUNT(*) FROM pg_roles WHERE rolname = ?"), {clerk.user})
            .value(0)
            .toInt() == 0)
        admin.execute(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'").arg(clerk.user, clerk.password));
    admin.execute(QStringLiteral("GRANT ALL ON ALL TABLES IN SCHEMA public TO %1").arg(clerk.user));
    admin.execute(QStringLiteral("GRANT ALL ON ALL SEQUENCES IN SCHEMA public TO %1").arg(clerk.user));
    return clerk;
}

// How long the server's side may take to get ready or to see the clerk's write arrive, on a busy machine.
inline constexpr int kServerWaitMs = 60000;

inline void endEveryLink(const Platform::ConnectionInfo& info) {
    Connection admin;
    admin.open(info);
    QTRY_COMPARE_WITH_TIMEOUT((admin.query(QStringLiteral("SELECT pg_terminate_backend(pid) ") + kOthers),
                               admin.query(QStringLiteral("SELECT COUNT(*) ") + kOthers).value(0).toInt()),
                              0, kServerWaitMs);
}

inline void holdAnswers(Connection& admin, bool hold) {
    admin.execute(hold ? QStringLiteral("ALTER SYSTEM SET synchronous_standby_names = 'nobody'")
                       : QStringLiteral("ALTER SYSTEM RESET synchronous_standby_names"));
    admin.query(QStringLiteral("SELECT pg_reload_conf()"));
}

// The server's side of an interruption, on a thread with connections of its own (the clerk's press blocks
// the test's thread). Set up before the press, finished after it; the answers are never left held.
class Interruption {
public:
    Interruption(const Platform::ConnectionInfo& info, Moment moment, const QString& lockedTable)
        : m_info(info), m_moment(moment), m_table(lockedTable) {}
    ~Interruption() { finish(); }

    // Returns once the trap is set.
    bool start() {
        if (m_moment == BeforeTheWrite) {
            endEveryLink(m_info);
            m_ended = true;
            return true;
        }
        m_thread.reset(QThread::create([this] { run(); }));
        m_thread->start();
        return m_ready.tryAcquire(1, kServerWaitMs) && m_armed;
    }
    // Whether a waiting session was ended.
    bool finish() {
        m_pressDone = true;
        if (m_thread) {
            // Every step of the thread is bounded (a stop included): it is never left running.
            m_thread->wait();
            m_thread.reset();
        }
        if (m_moment == OutcomeHidden && !m_restarted) m_restarted = serverControl(QStringLiteral("start"));
        return m_ended;
    }

private:
    void run() {
        try {
            Connection admin;
            admin.open(m_info);
            Connection holder;
            if (m_moment == WhileItWaits) {
                holder.open(m_info);
                holder.beginTransaction();
                // Writes wait, reads go on.
                holder.execute(QStringLiteral("LOCK TABLE %1 IN SHARE MODE").arg(m_table));
            } else {
                holdAnswers(admin, true);
                Connection fresh;
                fresh.open(m_info);
                if (fresh.query(QStringLiteral("SHOW synchronous_standby_names")).value(0).toString() !=
                    QLatin1String("nobody"))
                    throw DbError(-1, QStringLiteral("the setting did not take"));
            }
            m_armed = true;
            m_ready.release();
            const QString waiting = m_moment == WhileItWaits
                                        ? QStringLiteral("SELECT pid %1 AND wait_event_type = 'Lock'")
                                        : QStringLiteral("SELECT pid %1 AND wait_event = 'SyncRep'");
            QDeadlineTimer deadline(kServerWaitMs);
            while (!m_pressDone && !deadline.hasExpired()) {
                const Platform::Recordset rs = admin.query(waiting.arg(kOthers));
                if (rs.recordCount() > 0) {
                    const QVariant pid = rs.value(0);
                    if (m_moment == OutcomeHidden) {
                        // The setting goes with the stop; the stop ends the waiting session.
                        admin.execute(QStringLiteral("ALTER SYSTEM RESET synchronous_standby_names"));
                        admin.close();
                        m_ended = serverControl(QStringLiteral("stop"));
                        return;
                    }
                    admin.query(QStringLiteral("SELECT pg_terminate_backend(?)"), {pid});
                    m_ended = true;
                    break;
                }
                QThread::msleep(10);
            }
            if (m_moment == WhileItWaits)
                holder.rollback();
            else
                holdAnswers(admin, false);
        } catch (const DbError& e) {
            qWarning("interruption: %s", qPrintable(e.description()));
            m_ready.release();
            try {
                Connection admin;
                admin.open(m_info);
                holdAnswers(admin, false);
            } catch (const DbError&) {
            }
        }
    }

    Platform::ConnectionInfo m_info;
    Moment m_moment;
    QString m_table;
    QSemaphore m_ready;
    std::atomic<bool> m_armed{false}, m_ended{false}, m_pressDone{false};
    bool m_restarted = false;
    std::unique_ptr<QThread> m_thread;
};

inline void addMoments(bool hidden = false) {
    QTest::addColumn<int>("moment");
    QTest::newRow("ended before the write") << int(BeforeTheWrite);
    QTest::newRow("ended while it waits") << int(WhileItWaits);
    QTest::newRow("ended after the commit, before the answer") << int(AfterCommit);
    if (hidden) QTest::newRow("outcome cannot be learned") << int(OutcomeHidden);
}

// Forwards bytes between clients and the server (its sockets are closed on exec: a server started meanwhile
// must not keep a link open that the relay drops). Told to, it holds the first client packet that carries a
// COMMIT (with all the client sends after it), or forwards it and holds the server's answers, until
// drop() closes that link on the client's side. A held link's server side may go meanwhile unseen by the
// client.
class Relay {
public:
    enum Hold { Nothing, TheCommit, TheAnswer };

    explicit Relay(int serverPort) : m_serverPort(serverPort) {
        m_listen = RelayWire::listenOnLoopback(m_port);
        if (m_listen < 0) return;
        if (::pipe2(m_wake, O_CLOEXEC) != 0) return;
        m_thread.reset(QThread::create([this] { run(); }));
        m_thread->start();
    }
    ~Relay() {
        m_stop = true;
        wake();
        if (m_thread) m_thread->wait();
        for (Link& link : m_links)
            link.close();
        for (int fd : m_orphans)
            ::close(fd);
        ::close(m_listen);
        if (m_wake[0] >= 0) ::close(m_wake[0]), ::close(m_wake[1]);
    }
    int port() const { return m_thread ? m_port : 0; }
    void hold(Hold what) { m_hold = what; }
    bool waitHeld(int ms) {
        QDeadlineTimer deadline(ms);
        while (!m_held && !deadline.hasExpired())
            QThread::msleep(5);
        return m_held;
    }
    void drop() {
        m_drop = true;
        wake();
        QDeadlineTimer deadline(kServerWaitMs);
        while (m_drop && !deadline.hasExpired())
            QThread::msleep(5);
    }

private:
    struct Link {
        int client = -1, server = -1;
        QByteArray fromClient;
        bool startup = true;     // the untyped packets before the session's first typed one
        bool held = false;       // what the client sends stays here
        bool answerHeld = false; // what the server sends is dropped
        void close() {
            if (client >= 0) ::close(client);
            if (server >= 0) ::close(server);
            client = server = -1;
        }
    };

    void wake() {
        if (m_wake[1] >= 0) (void)!::write(m_wake[1], "x", 1);
    }

    // Sends the client's complete packets on, up to a COMMIT it is told to hold.
    void forward(Link& link) {
        for (;;) {
            if (link.held) return;
            const qsizetype size = RelayWire::wholeMessage(link.fromClient, link.startup);
            if (size == 0) return;
            const QByteArray packet = link.fromClient.left(size);
            const char type = packet.at(0);
            if (!link.startup && m_hold != Nothing && (type == 'Q' || type == 'P') &&
                packet.toUpper().contains("COMMIT")) {
                if (m_hold == TheCommit) {
                    link.held = true;
                } else {
                    link.answerHeld = true;
                }
                m_hold = Nothing;
                m_held = true;
                if (link.held) return;
            }
            if (!RelayWire::sendAll(link.server, packet.constData(), size)) link.server = -1;
            link.fromClient.remove(0, size);
        }
    }

    void run() {
        char buffer[65536];
        while (!m_stop) {
            if (m_drop) {
                // The client's side goes; the server's stays open, as a network that lost the link
                // leaves it: the session ends only when the server finds out.
                for (Link& link : m_links)
                    if (link.held || link.answerHeld) {
                        ::close(link.client);
                        link.client = -1;
                        if (link.server >= 0) m_orphans.push_back(link.server);
                        link.server = -1;
                    }
                m_drop = false;
            }
            std::erase_if(m_links, [](const Link& l) { return l.client < 0; });
            std::vector<pollfd> fds{{m_listen, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
            for (const Link& link : m_links) {
                fds.push_back({link.client, POLLIN, 0});
                fds.push_back({link.server, POLLIN, 0});
            }
            if (::poll(fds.data(), fds.size(), 200) <= 0) continue;
            if (fds[1].revents) (void)!::read(m_wake[0], buffer, sizeof buffer);
            const size_t polled = m_links.size(); // a link accepted now is heard from next time
            if (fds[0].revents & POLLIN) {
                Link link;
                link.client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
                link.server = RelayWire::connectToLoopback(m_serverPort);
                if (link.server < 0)
                    link.close();
                else
                    m_links.push_back(link);
            }
            for (size_t i = 0; i < polled; ++i) {
                Link& link = m_links[i];
                const pollfd& client = fds[2 + 2 * i];
                const pollfd& server = fds[3 + 2 * i];
                if (link.client < 0) continue;
                if (server.fd >= 0 && server.revents) {
                    const ssize_t got = ::recv(link.server, buffer, sizeof buffer, MSG_DONTWAIT);
                    if (got < 0 && errno == EAGAIN) continue;
                    if (got <= 0) {
                        // The server ended its side: a held link keeps the client's side until dropped.
                        ::close(link.server);
                        link.server = -1;
                        if (!link.held && !link.answerHeld) link.close();
                        continue;
                    }
                    if (!link.answerHeld && !link.held && !RelayWire::sendAll(link.client, buffer, got)) {
                        link.close();
                        continue;
                    }
                }
                if (client.revents) {
                    const ssize_t got = ::recv(link.client, buffer, sizeof buffer, MSG_DONTWAIT);
                    if (got < 0 && errno == EAGAIN) continue;
                    if (got <= 0) {
                        link.close();
                        continue;
                    }
                    link.fromClient.append(buffer, got);
                    if (link.server >= 0) forward(link);
                }
            }
        }
    }

    int m_serverPort;
    int m_listen = -1;
    int m_port = 0;
    int m_wake[2] = {-1, -1};
    std::vector<Link> m_links;
    std::vector<int> m_orphans;
    std::atomic<Hold> m_hold{Nothing};
    std::atomic<bool> m_held{false}, m_drop{false}, m_stop{false};
    std::unique_ptr<QThread> m_thread;
};

// The relay holds the client's next COMMIT (or its answer), the server stops and starts again meanwhile,
// and then the held link drops: the client's COMMIT answered by no server life it can ask. On a thread of
// its own, set up before the press and finished after it.
class HeldThroughRestart {
public:
    HeldThroughRestart(Relay& relay, Relay::Hold what) : m_relay(relay) {
        relay.hold(what);
        m_thread.reset(QThread::create([this] {
            m_ok = m_relay.waitHeld(kServerWaitMs) && serverControl(QStringLiteral("stop")) &&
                   serverControl(QStringLiteral("start"));
            m_relay.hold(Relay::Nothing);
            m_relay.drop();
        }));
        m_thread->start();
    }
    ~HeldThroughRestart() { finish(); }
    bool finish() {
        if (m_thread) {
            // Every step of the thread is bounded (the server's stop and start too): never left running.
            m_thread->wait();
            m_thread.reset();
        }
        return m_ok;
    }

private:
    Relay& m_relay;
    std::atomic<bool> m_ok{false};
    std::unique_ptr<QThread> m_thread;
};

} // namespace LostAnswer

#define LOSTANSWER_REQUIRE_SERVER()                                                                          \
    MIRT_REQUIRE_ENGINE(Platform::DbPostgres);                                                               \
    if (qEnvironmentVariableIsEmpty("MIRT_TEST_PG_CTL")) {                                                   \
        if (TestSupport::postgresRequired()) QFAIL("no control of the test server (MIRT_TEST_PG_CTL)");      \
        QSKIP("no control of the test server");                                                              \
    }
