// A peer on a plain socket with a tiny receive buffer that reads nothing until told to. What it
// can still read once the host has let go of it shows whether the host's system went on
// delivering the backlog it held for it, or discarded it with a reset.
#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <chrono>

namespace quorvane::testing {

class StuckReader {
  public:
    // Connects to 127.0.0.1, its receive buffer shrunk first so it holds only a few KiB itself.
    explicit StuckReader(quint16 port);
    ~StuckReader();
    StuckReader(const StuckReader&) = delete;
    StuckReader& operator=(const StuckReader&) = delete;

    bool connected() const { return m_socket >= 0; }
    // Sends bytes as they are, pumping the event loop while the host's side is full.
    void sendRaw(const QByteArray& bytes);

    struct Rest {
        qint64 bytes = 0;    // read before the end
        bool ended = false;  // the connection ended within the time
        bool reset = false;  // and it ended with a reset, not in order
        QByteArray tail;     // the last bytes read
    };
    // Reads until the connection ends or the time is up, pumping the event loop meanwhile.
    Rest readToEnd(std::chrono::milliseconds limit);

  private:
    int m_socket = -1;
};

}  // namespace quorvane::testing
