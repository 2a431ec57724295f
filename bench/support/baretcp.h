#pragma once

#include <QtGlobal>

#include <cstddef>
#include <vector>

// Bare TCP on blocking POSIX sockets: the yardstick the benchmarks hold the ADS link against.
// Frames are sized as the link's own: an AMS/TCP header with the AMS header, then the ADS
// payload.
namespace BareTcp {

// The AMS/TCP header (6 bytes) and the AMS header (32).
constexpr int AmsHeaderBytes = 38;
// A Read request carries index group, index offset and length.
constexpr int ReadRequestBytes = AmsHeaderBytes + 12;
// A Read reply carries the result and the length, then the data.
constexpr int ReadReplyHeaderBytes = AmsHeaderBytes + 8;

bool sendAll(int fd, const char *data, size_t size);
bool receiveAll(int fd, char *data, size_t size);
void setNoDelay(int fd);
// Little endian, as on the wire.
quint32 u32At(const char *p);
void putU32(char *p, quint32 v);

// A connected socket to 127.0.0.1:port with Nagle off, or -1.
int connectLoopback(quint16 port);

// Sends one Read request frame of each size in turn, as the link sends them, and takes each
// reply whole before the next. Microseconds per round trip, or -1 when the peer failed.
double readRound(int fd, const std::vector<quint32> &sizes);

} // namespace BareTcp
