/*
 * Relays TCP links from a loopback port to the server's port on one background thread, splitting
 * the client's bytes into whole messages so one packet can be singled out. A test points the
 * program at port(), arms a word, and waits with waitSilenced; the relay thread reads the armed
 * word under m_mutex, marks the matching link silent and from then on never polls, reads or closes
 * its sockets. Server-to-client bytes are passed on as they arrive, unparsed.
 */
#pragma once
// A link between the program and the server that goes silent the way a relay or a partition can: from a
// chosen packet on, nothing more is passed on that link in either direction, and neither side is closed
// (so no keepalive and no close tells either end). New links pass as before.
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
#include <mutex>
#include <vector>

class SilentRelay {
public:
    explicit SilentRelay(int serverPort) : m_serverPort(serverPort) {
        m_listen = RelayWire::listenOnLoopback(m_port);
        if (m_listen < 0) return;
        // No thread is started when listening fails, which is how port() comes to report 0.
        m_thread.reset(QThread::create([this] { run(); }));
        m_thread->start();
    }
    ~SilentRelay() {
        // The relay loop checks m_stop after each poll, whose timeout is 100 ms, so the wait ends
        // within about that.
        m_stop = true;
        if (m_thread) m_thread->wait();
        // Silent links are closed only here, so both ends of one stay open for the relay's whole
        // life.
        for (Link& link : m_links) {
            ::close(link.client);
            ::close(link.server);
        }
        ::close(m_listen);
    }
    int port() const { return m_thread ? m_port : 0; }

    // The next client packet containing `word` silences its link: passed on to the server first (its
    // answer is then lost), or kept back (the server never hears it).
    void arm(const QByteArray& word, bool passIt) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        // The word is upper-cased here and each packet in forward, so the match ignores ASCII
        // case; arming again replaces an unmatched word and clears the silenced flag.
        m_word = word.toUpper();
        m_passIt = passIt;
        m_silenced = false;
    }
    bool waitSilenced(int ms) const {
        QDeadlineTimer deadline(ms);
        while (!m_silenced && !deadline.hasExpired())
            QThread::msleep(5);
        return m_silenced;
    }

private:
    struct Link {
        int client = -1, server = -1;
        QByteArray fromClient;
        bool startup = true;
        bool silent = false;
    };

    // Passes whole messages on until the armed one.
    bool forward(Link& link) {
        for (;;) {
            // While the buffered bytes are not yet a whole message this returns 0 and they wait
            // for the next read.
            const qsizetype size = RelayWire::wholeMessage(link.fromClient, link.startup);
            if (size == 0) return true;
            const QByteArray packet = link.fromClient.left(size);
            bool silence = false, pass = true;
            {
                const std::lock_guard<std::mutex> lock(m_mutex);
                // Startup packets are never matched, and the word is cleared on its first match,
                // so one arm silences at most one link.
                if (!link.startup && !m_word.isEmpty() && packet.toUpper().contains(m_word)) {
                    silence = true;
                    pass = m_passIt;
                    m_word.clear();
                }
            }
            if (pass && !RelayWire::sendAll(link.server, packet.constData(), size)) return false;
            link.fromClient.remove(0, size);
            // Bytes after the matched packet stay in fromClient and are never sent.
            if (silence) {
                link.silent = true;
                m_silenced = true;
                return true;
            }
        }
    }

    void run() {
        char buffer[65536];
        while (!m_stop) {
            // Index 0 is the listening socket; the k-th polled link's client is at 1+2k and its
            // server at 2+2k, which the loop below relies on.
            std::vector<pollfd> fds{{m_listen, POLLIN, 0}};
            std::vector<size_t> polled;
            for (size_t i = 0; i < m_links.size(); ++i) {
                if (m_links[i].silent) continue; // neither read nor closed
                polled.push_back(i);
                fds.push_back({m_links[i].client, POLLIN, 0});
                fds.push_back({m_links[i].server, POLLIN, 0});
            }
            if (::poll(fds.data(), fds.size(), 100) <= 0) continue;
            std::vector<size_t> gone;
            for (size_t k = 0; k < polled.size(); ++k) {
                Link& link = m_links[polled[k]];
                bool ok = true;
                if (fds[1 + 2 * k + 1].revents) {
                    const ssize_t got = ::recv(link.server, buffer, sizeof buffer, MSG_DONTWAIT);
                    // EAGAIN means nothing to read after all; a return of 0 (closed) or any other
                    // error drops the link.
                    if (!(got < 0 && errno == EAGAIN))
                        ok = got > 0 && RelayWire::sendAll(link.client, buffer, got);
                }
                if (ok && !link.silent && fds[1 + 2 * k].revents) {
                    const ssize_t got = ::recv(link.client, buffer, sizeof buffer, MSG_DONTWAIT);
                    if (!(got < 0 && errno == EAGAIN)) {
                        ok = got > 0;
                        if (ok) {
                            link.fromClient.append(buffer, got);
                            ok = forward(link);
                        }
                    }
                }
                if (!ok) gone.push_back(polled[k]);
            }
            for (auto it = gone.rbegin(); it != gone.rend(); ++it) {
                ::close(m_links[*it].client);
                ::close(m_links[*it].server);
                m_links.erase(m_links.begin() + qsizetype(*it));
            }
            if (fds[0].revents & POLLIN) {
                Link link;
                link.client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
                // When the server cannot be reached the accepted socket is closed at once, so the
                // program sees its link end instead of waiting on it.
                link.server = link.client < 0 ? -1 : RelayWire::connectToLoopback(m_serverPort);
                if (link.server < 0) {
                    if (link.client >= 0) ::close(link.client);
                } else {
                    m_links.push_back(link);
                }
            }
        }
    }

    int m_serverPort;
    int m_listen = -1;
    int m_port = 0;
    std::vector<Link> m_links;
    std::mutex m_mutex;
    QByteArray m_word;
    bool m_passIt = true;
    // m_silenced is set on the relay thread and read by the test's thread; m_stop is set by the
    // destructor and read by the relay thread.
    std::atomic<bool> m_silenced{false}, m_stop{false};
    std::unique_ptr<QThread> m_thread;
};
