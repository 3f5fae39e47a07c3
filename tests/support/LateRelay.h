#pragma once
// A link between the program and the server that loses a COMMIT's answer the way a network partition does:
// the client's side of the link goes, the server's side stays open (the session lives on, unaware), new links
// may be refused for a while, and a COMMIT the partition caught may still reach the server late.
#include "RelayWire.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QThread>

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

class LateRelay {
public:
    enum Catch {
        Nothing,
        HoldCommit, // the next packet carrying a COMMIT stays in the relay and its link is cut at once
        MarkCommit, // the next packet carrying a COMMIT goes on; cut() ends that link later
    };

    explicit LateRelay(int serverPort) : m_serverPort(serverPort) {
        m_listen = RelayWire::listenOnLoopback(m_port);
        if (m_listen < 0) return;
        if (::pipe2(m_wake, O_CLOEXEC) != 0) return;
        m_thread.reset(QThread::create([this] { run(); }));
        m_thread->start();
    }
    ~LateRelay() {
        m_stop = true;
        wake();
        if (m_thread) m_thread->wait();
        for (Link& link : m_links)
            link.close();
        if (m_caught.server >= 0) ::close(m_caught.server);
        ::close(m_listen);
        if (m_wake[0] >= 0) ::close(m_wake[0]), ::close(m_wake[1]);
    }
    int port() const { return m_thread ? m_port : 0; }

    // With refuseAfter, new links are refused from the moment the COMMIT is caught.
    void arm(Catch what, bool refuseAfter = false) {
        m_caughtSeen = false;
        m_refuseAfter = refuseAfter;
        m_catch = what;
    }
    // Whether the armed COMMIT went by (held, or passed on and marked).
    bool waitCaught(int ms) {
        QDeadlineTimer deadline(ms);
        while (!m_caughtSeen && !deadline.hasExpired())
            QThread::msleep(5);
        return m_caughtSeen;
    }
    // Cuts the client's side of the marked link; its server side stays open.
    void cut() { command(Cut); }
    // While refusing, a new link is closed as soon as it comes.
    void refuse(bool refusing) { m_refusing = refusing; }
    // The held COMMIT (and whatever its client sent after it) goes to the server at last, over the
    // session's own link, if the server still has it. Returns whether the server's side took it.
    bool deliver() {
        command(Deliver);
        return m_delivered;
    }

private:
    enum Command { None, Cut, Deliver };
    struct Link {
        int client = -1, server = -1;
        QByteArray fromClient;
        bool startup = true;
        bool caught = false;
        void close() {
            if (client >= 0) ::close(client);
            if (server >= 0) ::close(server);
            client = server = -1;
        }
    };

    void wake() {
        if (m_wake[1] >= 0) (void)!::write(m_wake[1], "x", 1);
    }
    void command(Command c) {
        m_command = c;
        wake();
        QDeadlineTimer deadline(5000);
        while (m_command != None && !deadline.hasExpired())
            QThread::msleep(5);
    }

    // The client's side goes; the server's stays where it is, kept for a late delivery.
    void cutClient(Link& link) {
        ::close(link.client);
        link.client = -1;
        if (m_caught.server >= 0) ::close(m_caught.server);
        m_caught = {};
        m_caught.server = link.server;
        m_caught.fromClient = link.fromClient;
        link.server = -1;
    }

    void forward(Link& link) {
        for (;;) {
            const qsizetype size = RelayWire::wholeMessage(link.fromClient, link.startup);
            if (size == 0) return;
            const QByteArray packet = link.fromClient.left(size);
            const char type = packet.at(0);
            if (!link.startup && m_catch != Nothing && (type == 'Q' || type == 'P') &&
                packet.toUpper().contains("COMMIT")) {
                const Catch what = m_catch;
                m_catch = Nothing;
                link.caught = true;
                if (m_refuseAfter) m_refusing = true;
                m_caughtSeen = true;
                if (what == HoldCommit) {
                    cutClient(link); // the packet and all after it stay held
                    return;
                }
            }
            if (!RelayWire::sendAll(link.server, packet.constData(), size)) {
                link.close();
                return;
            }
            link.fromClient.remove(0, size);
        }
    }

    void run() {
        char buffer[65536];
        while (!m_stop) {
            if (m_command == Cut) {
                for (Link& link : m_links)
                    if (link.caught && link.client >= 0) cutClient(link);
                m_command = None;
            } else if (m_command == Deliver) {
                m_delivered = m_caught.server >= 0 && !m_caught.fromClient.isEmpty() &&
                              RelayWire::sendAll(m_caught.server, m_caught.fromClient.constData(),
                                                 m_caught.fromClient.size());
                m_caught.fromClient.clear();
                m_command = None;
            }
            std::erase_if(m_links, [](const Link& l) { return l.client < 0; });
            std::vector<pollfd> fds{{m_listen, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
            for (const Link& link : m_links) {
                fds.push_back({link.client, POLLIN, 0});
                fds.push_back({link.server, POLLIN, 0});
            }
            // The held session's answers are read and dropped: nobody is there to hear them.
            fds.push_back({m_caught.server, POLLIN, 0});
            if (::poll(fds.data(), fds.size(), 200) <= 0) continue;
            if (fds[1].revents) (void)!::read(m_wake[0], buffer, sizeof buffer);
            if (fds.back().fd >= 0 && fds.back().revents) {
                const ssize_t got = ::recv(m_caught.server, buffer, sizeof buffer, MSG_DONTWAIT);
                if (got == 0 || (got < 0 && errno != EAGAIN)) {
                    ::close(m_caught.server);
                    m_caught.server = -1;
                }
            }
            const size_t polled = m_links.size();
            if (fds[0].revents & POLLIN) {
                Link link;
                link.client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
                if (m_refusing) {
                    ::close(link.client);
                } else {
                    link.server = RelayWire::connectToLoopback(m_serverPort);
                    if (link.server < 0)
                        link.close();
                    else
                        m_links.push_back(link);
                }
            }
            for (size_t i = 0; i < polled; ++i) {
                Link& link = m_links[i];
                const pollfd& client = fds[2 + 2 * i];
                const pollfd& server = fds[3 + 2 * i];
                if (link.client < 0 || link.server < 0) continue;
                if (server.revents) {
                    const ssize_t got = ::recv(link.server, buffer, sizeof buffer, MSG_DONTWAIT);
                    if (got < 0 && errno == EAGAIN) continue;
                    if (got <= 0 || !RelayWire::sendAll(link.client, buffer, got)) {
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
                    forward(link);
                }
            }
        }
    }

    int m_serverPort;
    int m_listen = -1;
    int m_port = 0;
    int m_wake[2] = {-1, -1};
    std::vector<Link> m_links;
    Link m_caught; // the cut link's server side and what its client sent that was held
    std::atomic<Catch> m_catch{Nothing};
    std::atomic<Command> m_command{None};
    std::atomic<bool> m_caughtSeen{false}, m_refusing{false}, m_refuseAfter{false}, m_stop{false},
        m_delivered{false};
    std::unique_ptr<QThread> m_thread;
};
