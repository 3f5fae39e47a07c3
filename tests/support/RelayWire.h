#pragma once
// What the test relays (LostAnswer.h, LateRelay.h, SilentRelay.h) share of the server's wire: the listening
// socket, the link to the server, whole client messages, and sending all of a buffer.
#include <QByteArray>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace RelayWire {

// A socket listening on a free port of the loopback, and that port; -1 and 0 when none could be had.
inline int listenOnLoopback(int& port) {
    port = 0;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(fd, 16) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        ::close(fd);
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}

// A socket linked to `port` of the loopback (the server's); -1 when the link could not be made.
inline int connectToLoopback(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(quint16(port));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

inline bool sendAll(int fd, const char* data, qsizetype size) {
    while (size > 0) {
        const ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
        if (sent <= 0) return false;
        data += sent;
        size -= sent;
    }
    return true;
}

inline quint32 number(const QByteArray& bytes, int at) {
    const auto* b = reinterpret_cast<const uchar*>(bytes.constData() + at);
    return quint32(b[0]) << 24 | quint32(b[1]) << 16 | quint32(b[2]) << 8 | b[3];
}

// The size of the first whole message the client sent in `buffer`, 0 while it is not all there. The
// startup packets carry no type byte; a request for an encrypted link is answered before the startup
// packet, so `startup` stays set after one.
inline qsizetype wholeMessage(const QByteArray& buffer, bool& startup) {
    qsizetype size;
    if (startup) {
        if (buffer.size() < 8) return 0;
        size = number(buffer, 0);
        const quint32 code = number(buffer, 4);
        if (buffer.size() < size) return 0;
        if (code != 80877103 && code != 80877104) startup = false;
    } else {
        if (buffer.size() < 5) return 0;
        size = 1 + qsizetype(number(buffer, 1));
        if (buffer.size() < size) return 0;
    }
    return size;
}

} // namespace RelayWire
