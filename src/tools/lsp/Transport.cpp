#include "tools/lsp/Transport.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <initializer_list>

namespace cadxmlcfg::tools::lsp {

namespace {

constexpr std::size_t kChunk = 1 << 16;
// A header that has not ended by then is no header.
constexpr std::size_t kMaxHeader = 1 << 16;
const char kEnd[] = "\r\n\r\n";

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::size_t FindNoCase(const std::string& s, const std::string& lower) {
    for (std::size_t i = 0; i + lower.size() <= s.size(); ++i) {
        std::size_t k = 0;
        while (k < lower.size() && Lower(s[i + k]) == lower[k]) ++k;
        if (k == lower.size()) return i;
    }
    return std::string::npos;
}

enum class Length { Absent, Bad, Found };

// The Content-Length of a header block. A line that ends in the field after other bytes is
// taken as the field: those bytes are what is left of a message whose length was wrong.
Length ContentLength(const std::string& header, unsigned long long& length, std::string& why) {
    Length result = Length::Absent;
    std::size_t from = 0;
    while (from <= header.size()) {
        std::size_t end = header.find("\r\n", from);
        if (end == std::string::npos) end = header.size();
        const std::string line = header.substr(from, end - from);
        from = end + 2;
        const std::size_t at = FindNoCase(line, "content-length");
        if (at == std::string::npos) continue;
        std::size_t i = at + 14;
        while (i < line.size() && line[i] == ' ') ++i;
        if (i >= line.size() || line[i] != ':') continue;
        ++i;
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        unsigned long long n = 0;
        std::size_t digits = 0;
        for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i, ++digits)
            if (digits < 19) n = n * 10 + static_cast<unsigned>(line[i] - '0');
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (digits == 0 || digits > 18 || i != line.size()) {
            why = "a Content-Length that is no length: " + line.substr(0, 80);
            result = Length::Bad;
            continue;
        }
        length = n;
        return Length::Found;
    }
    if (result == Length::Absent) why = "a header without Content-Length";
    return result;
}

}  // namespace

bool Transport::Fill() {
    if (m_ended) return false;
    // What was read is dropped once it is most of the buffer.
    if (m_at > 0 && m_at >= m_buffer.size() / 2) {
        m_buffer.erase(0, m_at);
        m_at = 0;
    }
    const std::size_t had = m_buffer.size();
    const std::size_t room = kChunk;
    m_buffer.resize(had + room);
    for (;;) {
        const ssize_t n = ::read(m_in, &m_buffer[had], room);
        if (n > 0) {
            m_buffer.resize(had + static_cast<std::size_t>(n));
            return true;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p{m_in, POLLIN, 0};
            ::poll(&p, 1, -1);
            continue;
        }
        m_buffer.resize(had);
        m_ended = true;
        return false;
    }
}

bool Transport::Skip(std::size_t bytes) {
    for (;;) {
        const std::size_t have = m_buffer.size() - m_at;
        if (have >= bytes) {
            m_at += bytes;
            return true;
        }
        bytes -= have;
        m_buffer.clear();
        m_at = 0;
        if (!Fill()) return false;
    }
}

Transport::Got Transport::Read(std::string& body, std::string& why) {
    std::size_t end;
    for (;;) {
        end = m_buffer.find(kEnd, m_at);
        if (end != std::string::npos) break;
        if (m_buffer.size() - m_at > kMaxHeader) {
            why = "more than 64 KiB without the end of a header";
            m_at = m_buffer.size() - 3;
            return Got::BadFrame;
        }
        // Bytes of line ends only, between messages, are no header.
        if (!Fill()) return Got::End;
    }
    const std::string header = m_buffer.substr(m_at, end - m_at);
    m_at = end + 4;
    unsigned long long length = 0;
    if (ContentLength(header, length, why) != Length::Found) return Got::BadFrame;
    if (length > kMaxBody) {
        why = "a body of " + std::to_string(length) + " bytes, more than the server reads";
        return Skip(static_cast<std::size_t>(length)) ? Got::BadFrame : Got::End;
    }
    const std::size_t size = static_cast<std::size_t>(length);
    if (m_buffer.size() - m_at < size && m_buffer.capacity() < m_at + size) {
        m_buffer.erase(0, m_at);
        m_at = 0;
        m_buffer.reserve(size);
    }
    while (m_buffer.size() - m_at < size)
        if (!Fill()) return Got::End;
    body.assign(m_buffer, m_at, size);
    m_at += size;
    if (m_at == m_buffer.size()) {
        m_buffer.clear();
        m_at = 0;
        if (m_buffer.capacity() > kChunk * 16) m_buffer.shrink_to_fit();
    }
    return Got::Message;
}

bool Transport::Waiting() {
    if (m_at < m_buffer.size()) return true;
    if (m_ended) return false;
    pollfd p{m_in, POLLIN, 0};
    for (;;) {
        const int n = ::poll(&p, 1, 0);
        if (n < 0 && errno == EINTR) continue;
        return n > 0;
    }
}

bool Transport::Write(const std::string& body) {
    std::string header = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    // A small message in one write, a large one without a copy.
    const bool together = body.size() <= kChunk;
    if (together) header += body;
    const std::string none;
    for (const std::string* part :
         std::initializer_list<const std::string*>{&header, together ? &none : &body}) {
        const char* p = part->data();
        std::size_t left = part->size();
        while (left > 0) {
            const ssize_t n = ::write(m_out, p, left);
            if (n > 0) {
                p += n;
                left -= static_cast<std::size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                pollfd q{m_out, POLLOUT, 0};
                ::poll(&q, 1, -1);
                continue;
            }
            return false;
        }
    }
    return true;
}

}  // namespace cadxmlcfg::tools::lsp
