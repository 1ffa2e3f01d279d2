#include "tools/checker/Links.h"

#include <cstring>

namespace cadxmlcfg::tools {
namespace detail {

using cadxmlcfg::Compare;
using cadxmlcfg::FileDescription;
using cadxmlcfg::LevelDescription;
using cadxmlcfg::LinkDescription;

std::string Trim(const std::string& s) {
    const std::size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return std::string();
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

const CheckedFile* Find(const std::vector<CheckedFile>& files, const char* name) {
    for (const CheckedFile& f : files)
        if (std::strcmp(f.file->name, name) == 0) return &f;
    return nullptr;
}

const CheckedFile* Loaded(const std::vector<CheckedFile>& files, const char* name) {
    const CheckedFile* f = Find(files, name);
    return f && f->loaded ? f : nullptr;
}

// The level of a file's nested records, as they were read.
const LevelDescription* NestedLevel(const CheckedFile& file) {
    for (const Record& r : file.records)
        if (!r.nested.empty()) return r.nested.front().level;
    return file.file->record->nested;
}

// The links a nested link's within field follows to the record among whose nested records it
// looks its key up: the within field's own link, then on each file reached the link toward the
// target. Empty when the descriptions give no such way.
std::vector<const LinkDescription*> WithinSteps(const FileDescription& from,
                                                const LinkDescription& link) {
    std::vector<const LinkDescription*> steps;
    const FileDescription* file = &from;
    const char* field = link.within;
    for (std::size_t hop = 0; file && hop < cadxmlcfg::Descriptions().size(); ++hop) {
        const LinkDescription* step = nullptr;
        for (const LinkDescription& l : file->links) {
            if (l.nested || l.targetNested) continue;
            if (field ? std::strcmp(l.field, field) == 0
                      : std::strcmp(l.target, link.target) == 0) {
                step = &l;
                break;
            }
        }
        if (!step) return {};
        steps.push_back(step);
        if (std::strcmp(step->target, link.target) == 0) return steps;
        file = cadxmlcfg::FindDescription(step->target);
        field = nullptr;  // on from here: the link of that file toward the target
    }
    return {};
}

// The files a link needs loaded to be judged, in the order it reaches them.
std::vector<const char*> Needed(const FileDescription& from, const LinkDescription& link) {
    std::vector<const char*> needed;
    if (link.targetNested && link.within)
        for (const LinkDescription* step : WithinSteps(from, link)) needed.push_back(step->target);
    if (needed.empty() || std::strcmp(needed.back(), link.target) != 0)
        needed.push_back(link.target);
    return needed;
}

const Targets& LinkIndex::TargetsOf(const CheckedFile& file, const char* field, Compare compare) {
    const auto key = std::make_tuple(&file, std::string(field), compare);
    auto it = m_targets.find(key);
    if (it == m_targets.end())
        it = m_targets.emplace(key, std::make_unique<Targets>(file.records, field, compare)).first;
    return *it->second;
}

LinkIndex::Path LinkIndex::WithinPath(const std::vector<const LinkDescription*>& steps,
                                      const Record& r) {
    Path path;
    const Record* at = &r;
    for (const LinkDescription* step : steps) {
        const CheckedFile* next = Loaded(m_files, step->target);
        const std::string key = at->Text(step->field);
        if (!next || key.empty()) return {};
        at = TargetsOf(*next, step->targetField, step->compare).Find(key);
        if (!at) return {};
        path.push_back({next, at});
    }
    return path;
}

LinkIndex::Named LinkIndex::Follow(const CheckedFile& from, const LinkDescription& link,
                                   const Record& record, const Record* owner) {
    Named named;
    named.file = Loaded(m_files, link.target);
    const std::string key = record.Text(link.field);
    if (!named.file || key.empty()) return named;
    if (!link.targetNested) {
        named.record = TargetsOf(*named.file, link.targetField, link.compare).Find(key);
        return named;
    }
    if (!link.nested || !link.within || !owner) return named;
    const Path path = WithinPath(WithinSteps(*from.file, link), *owner);
    if (path.empty() || path.back().first != named.file) return named;
    const Record& set = *path.back().second;
    named.record = Targets(set.nested, link.targetField, link.compare).Find(key);
    if (named.record) named.owner = &set;
    return named;
}

std::vector<LinkIndex::Naming> LinkIndex::NamesOf(const CheckedFile& to, const Record& target) {
    std::vector<Naming> out;
    for (const CheckedFile& from : m_files) {
        if (!from.loaded) continue;
        for (const LinkDescription& link : from.file->links) {
            if (std::strcmp(link.target, to.file->name) != 0) continue;
            const auto consider = [&](const Record& r, const Record* owner) {
                const Named named = Follow(from, link, r, owner);
                if (named.record && (named.record == &target || named.owner == &target))
                    out.push_back({&from, &link, &r, owner, named});
            };
            for (const Record& r : from.records) {
                if (!link.nested)
                    consider(r, nullptr);
                else
                    for (const Record& item : r.nested) consider(item, &r);
            }
        }
    }
    return out;
}

}  // namespace detail
}  // namespace cadxmlcfg::tools
