#pragma once

// Loads one file as each of the eleven definitions and asks every lookup of every description
// about it, with the keys the records hold, the same keys in the other letter case, and one key
// no record can hold. Shared by the load fuzzer and by the test that replays its regressions.
//
// Each answer must agree with a plain scan of the records, in file order, with the lookup's
// comparison: a find-one lookup answers with the first (or last) record whose field equals the
// key, and nothing for a missing key; a listing lists the field's values once each, letter case
// ignored, in order of first appearance; a group lists the value field of every record whose
// field equals the key, in file order. A disagreement aborts.
//
// The lookups are found by walking the descriptions, so a lookup or field added to one is asked
// here with no other edit. (Lookups among the nested records of one record have no type-free
// entry in Standard; the facade queries that use them are the tests' to check.)

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unordered_set>
#include <vector>

#include <cadxmlcfg/core/Description.h>
#include <cadxmlcfg/facade/Standard.h>

namespace load_all {

using cadxmlcfg::Compare;
using cadxmlcfg::FieldDescription;
using cadxmlcfg::FileDescription;
using cadxmlcfg::LookupDescription;
using cadxmlcfg::Match;
using cadxmlcfg::Standard;
using List = _StringVectorImpl<CComString>;

/// A directory of its own whose eleven definition files are all links to one file, so that a
/// Standard over it reads that file as every definition. Removed with its links.
class StandardDir {
  public:
    explicit StandardDir(const std::string& target) {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/cadxmlcfg-all-XXXXXX";
        if (!::mkdtemp(pattern.data())) Fail("no temporary directory");
        m_path = pattern;
        const std::string absolute = std::filesystem::absolute(target).string();
        for (const FileDescription* f : cadxmlcfg::Descriptions()) {
            if (::symlink(absolute.c_str(), (m_path + "/" + f->fileName).c_str()) != 0)
                Fail("no link in the temporary directory");
        }
    }
    ~StandardDir() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    StandardDir(const StandardDir&) = delete;
    StandardDir& operator=(const StandardDir&) = delete;

    CComString path() const { return CComString(m_path); }

  private:
    [[noreturn]] static void Fail(const char* what) {
        std::fprintf(stderr, "load_all: %s\n", what);
        std::abort();
    }
    std::string m_path;
};

// No XML text holds U+0001, so no record can have this key.
inline const CComString& MissingKey() {
    static const CComString key("\x01");
    return key;
}

inline void Require(bool ok, const FileDescription& file, const LookupDescription& lookup,
                    const char* what) {
    if (ok) return;
    std::fprintf(stderr, "load_all: %s, %s: %s\n", file.fileName, lookup.getter, what);
    std::abort();
}

inline bool Same(const CComString& a, const CComString& b, Compare compare) {
    return (compare == Compare::IgnoreCase ? a.CompareNoCase(b) : a.Compare(b)) == 0;
}

inline std::string Folded(const CComString& s) {
    std::string out = s.str();
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// The key with its ASCII letters in the other case.
inline CComString Swapped(const CComString& s) {
    std::string out = s.str();
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        else if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return CComString(std::move(out));
}

inline List Sentinel() { return {CComString("sentinel")}; }

// The records whose keys are tried: all of a small file, about a thousand spread over a big one.
inline std::size_t Stride(std::size_t records) { return records / 1000 + 1; }

// A field that lookups compare: a text field of the file's records.
inline const FieldDescription& TextField(const FileDescription& file,
                                         const LookupDescription& lookup, const char* name) {
    const FieldDescription* f = file.record->Field(name);
    Require(f && f->text, file, lookup, "the lookup names no text field of the records");
    return *f;
}

// The keys tried: each tried record's field, the same in the other letter case, and a key no
// record holds.
inline std::vector<CComString> KeysToTry(Standard& standard, const FileDescription& file,
                                         const FieldDescription& field) {
    std::vector<CComString> keys;
    const std::size_t count = standard.RecordCount(file);
    for (std::size_t i = 0; i < count; i += Stride(count)) {
        const CComString& key = *field.text(standard.RecordAt(file, i));
        keys.push_back(key);
        keys.push_back(Swapped(key));
    }
    keys.push_back(MissingKey());
    keys.push_back(CComString());
    return keys;
}

// The record a find-one lookup answers with, by a scan of the records in file order.
inline const void* Scan(Standard& standard, const FileDescription& file,
                        const LookupDescription& lookup, const FieldDescription& field,
                        const CComString& key) {
    const void* found = nullptr;
    for (std::size_t i = 0, n = standard.RecordCount(file); i < n; ++i) {
        const void* record = standard.RecordAt(file, i);
        if (!Same(*field.text(record), key, lookup.compare)) continue;
        found = record;
        if (lookup.match == Match::First) break;
    }
    return found;
}

inline void CheckFindOne(Standard& standard, const FileDescription& file,
                         const LookupDescription& lookup) {
    const FieldDescription& field = TextField(file, lookup, lookup.field);
    for (const CComString& key : KeysToTry(standard, file, field)) {
        Require(standard.Find(file, lookup, key) == Scan(standard, file, lookup, field, key), file,
                lookup, "the record found is not the one a scan finds");
    }
}

// The field's values once each, letter case ignored, in order of first appearance.
inline List Distinct(Standard& standard, const FileDescription& file,
                     const FieldDescription& field) {
    List values;
    std::unordered_set<std::string> seen;
    for (std::size_t i = 0, n = standard.RecordCount(file); i < n; ++i) {
        const CComString& value = *field.text(standard.RecordAt(file, i));
        if (seen.insert(Folded(value)).second) values.push_back(value);
    }
    return values;
}

inline void CheckListing(Standard& standard, const FileDescription& file,
                         const LookupDescription& lookup) {
    const FieldDescription& field = TextField(file, lookup, lookup.field);
    List out = Sentinel();
    Require(standard.List(file, lookup, CComString(), out) == 1, file, lookup,
            "the listing of a loaded definition answered 0");
    Require(out == Distinct(standard, file, field), file, lookup,
            "the listing differs from the records' values");
}

inline void CheckGroup(Standard& standard, const FileDescription& file,
                       const LookupDescription& lookup) {
    const FieldDescription& field = TextField(file, lookup, lookup.field);
    const FieldDescription& member = TextField(file, lookup, lookup.valueField);
    for (const CComString& key : KeysToTry(standard, file, field)) {
        List out = Sentinel();
        const int found = standard.List(file, lookup, key, out);
        List expected;
        for (std::size_t i = 0, n = standard.RecordCount(file); i < n; ++i) {
            const void* record = standard.RecordAt(file, i);
            if (Same(*field.text(record), key, lookup.compare))
                expected.push_back(*member.text(record));
        }
        Require(found == 1 && out == expected, file, lookup,
                "the group's members differ from the records'");
    }
}

/// Loads each definition of the standard and asks every lookup of its description.
inline void AskAll(Standard& standard) {
    for (const FileDescription* file : cadxmlcfg::Descriptions()) {
        // A definition that did not load is read again at every call (Standard's accessors
        // retry until the file loads), and answers nothing: the unit tests hold that.
        if (!standard.Load(*file).loaded) continue;
        for (const LookupDescription& lookup : file->lookups) {
            if (lookup.nested) continue;
            switch (lookup.kind) {
                case LookupDescription::Kind::FindOne:
                    CheckFindOne(standard, *file, lookup);
                    break;
                case LookupDescription::Kind::Listing:
                    CheckListing(standard, *file, lookup);
                    break;
                case LookupDescription::Kind::Group:
                    CheckGroup(standard, *file, lookup);
                    break;
            }
        }
    }
}

/// Loads the file at path as each of the eleven definitions and checks every lookup's answers
/// against the records.
inline void LoadAndAskAll(const CComString& path) {
    const StandardDir dir(path.str());
    Standard standard(dir.path());
    AskAll(standard);
}

}  // namespace load_all
