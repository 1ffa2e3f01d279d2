#include "tools/checker/LiveCheck.h"

#include <cstring>

namespace cadxmlcfg::tools::detail {

LiveCheck::LiveCheck(CheckOptions options)
    : m_options(std::move(options)),
      m_slots(cadxmlcfg::Descriptions().size()),
      m_files(cadxmlcfg::Descriptions().size()) {}

LiveCheck::~LiveCheck() = default;

std::size_t LiveCheck::IndexOf(const cadxmlcfg::FileDescription& file) const {
    const auto& all = cadxmlcfg::Descriptions();
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i] == &file || std::strcmp(all[i]->name, file.name) == 0) return i;
    return 0;  // every description is one of the eleven
}

void LiveCheck::Read(const cadxmlcfg::FileDescription& file, const std::string_view* bytes) {
    const std::size_t i = IndexOf(file);
    std::vector<std::string> entries;
    std::string error;
    ListEntries(m_options.cfgDir, entries, error);  // only hints depend on them
    // A standard of its own for each file, so that one file is read again alone.
    Slot fresh;
    fresh.standard = std::make_unique<cadxmlcfg::Standard>(
        CComString(m_options.cfgDir.empty() ? "." : m_options.cfgDir));
    CheckedFile checked;
    Sink sink;
    CheckFile(*fresh.standard, *cadxmlcfg::Descriptions()[i], m_options.cfgDir, entries, bytes,
              checked, sink);
    fresh.found = std::move(sink.diagnostics());
    fresh.read = true;
    // The old records are dropped only with their standard, once nothing points into them.
    m_files[i] = std::move(checked);
    m_slots[i] = std::move(fresh);
}

void LiveCheck::ReadAll() {
    for (std::size_t i = 0; i < m_slots.size(); ++i)
        if (!m_slots[i].read) Read(*cadxmlcfg::Descriptions()[i]);
}

const std::vector<CheckedFile>& LiveCheck::Files() {
    ReadAll();
    return m_files;
}

const CheckedFile& LiveCheck::File(const cadxmlcfg::FileDescription& file) {
    const std::size_t i = IndexOf(file);
    if (!m_slots[i].read) Read(file);
    return m_files[i];
}

cadxmlcfg::Standard& LiveCheck::StandardOf(const cadxmlcfg::FileDescription& file) {
    const std::size_t i = IndexOf(file);
    if (!m_slots[i].read) Read(file);
    return *m_slots[i].standard;
}

CheckReport LiveCheck::Report() {
    ReadAll();
    std::vector<std::string> entries;
    CheckReport unreadable;
    if (!ListEntries(m_options.cfgDir, entries, unreadable.error)) {
        unreadable.ran = false;
        unreadable.failed = true;
        return unreadable;
    }
    std::vector<Diagnostic> found;
    for (const Slot& s : m_slots) found.insert(found.end(), s.found.begin(), s.found.end());
    return Assemble(m_files, std::move(found), m_options);
}

}  // namespace cadxmlcfg::tools::detail
