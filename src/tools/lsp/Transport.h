#pragma once

// The base protocol of the language server on two file descriptors: messages framed by a
// Content-Length header, read whole however the bytes arrive, and written whole.

#include <cstddef>
#include <string>

namespace cadxmlcfg::tools::lsp {

class Transport {
  public:
    /// Reads from in and writes to out; neither is closed.
    Transport(int in, int out) : m_in(in), m_out(out) {}

    enum class Got { Message, BadFrame, End };
    /// The next message's body; BadFrame when a header could not be used (why says so: the
    /// bytes of that frame are passed over, and reading goes on after them); End when the input
    /// ended or failed.
    Got Read(std::string& body, std::string& why);
    /// True when a message, or part of one, is waiting: already read, or readable now.
    bool Waiting();
    /// Writes one message whole; false when the other end is gone.
    bool Write(const std::string& body);

    /// The largest body read; a longer one is passed over unread.
    static constexpr std::size_t kMaxBody = std::size_t(1) << 30;

  private:
    bool Fill();  ///< reads what is there (blocking); false at the end of the input
    bool Skip(std::size_t bytes);

    int m_in, m_out;
    std::string m_buffer;
    std::size_t m_at = 0;  ///< where the unread part of m_buffer starts
    bool m_ended = false;
};

}  // namespace cadxmlcfg::tools::lsp
