#pragma once

// Where the keys a load heard stand on their lines. The reader tells a key's line, not its
// column: the line's text is searched for what was heard there, an attribute's name compared
// ignoring ASCII letter case as the reader compares it, a child element's name counting it.

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include <cadxmlcfg/core/Description.h>

#include "tools/checker/Internal.h"
#include "tools/lsp/Text.h"

namespace cadxmlcfg::tools::lsp {

/// Where a key stands on a line, in bytes [from, to) from the line's start: its name (after "<"
/// for a child element), and its value (inside the quotes of an attribute; between a child
/// element's tags, or to the line's end when the element goes on past it).
struct KeySpan {
    std::size_t nameFrom = 0, nameTo = 0;
    std::size_t valueFrom = 0, valueTo = 0;
};

/// The form a key is written in, Attribute or ChildElement, in a file whose "IsAttr" switch
/// reads as switchOn.
cadxmlcfg::Form WrittenForm(cadxmlcfg::Form form, bool switchOn);

/// The first place at or after byte from of line where key is written in form (Attribute or
/// ChildElement; BySwitch is taken for ChildElement), or nothing. An attribute is `Key = "v"`
/// or `Key='v'` outside other attributes' values; a child element `<Key>v</Key>`, `<Key a="">`
/// or `<Key/>` (an empty value).
std::optional<KeySpan> FindKey(std::string_view line, std::string_view key, cadxmlcfg::Form form,
                               std::size_t from = 0);

/// The lines of a record's start tag, from 1: from the line its element's name stands on to the
/// line the tag ends on, the line the load heard the record at (the reader gives an attribute a
/// line of the tag, not always its own). Both are the heard line when the name is not found.
struct TagLines {
    long first = 0, last = 0;
};
TagLines StartTag(const Text& text, const detail::HeardRecord& record);

/// A field of a record the load heard, where it stands: its line (from 1) and its place there.
struct PlacedKey {
    const detail::HeardRecord* record = nullptr;
    const cadxmlcfg::FieldDescription* field = nullptr;
    long line = 0;
    KeySpan span;
};

/// Where the field of a record the load heard stands in text (an attribute anywhere on the
/// record's start tag, a child element on its heard line), or nothing when the load did not
/// hear it or the text does not show it. switchOn: the file's "IsAttr", as heard.
std::optional<PlacedKey> Place(const Text& text, const detail::HeardRecord& record,
                               const cadxmlcfg::FieldDescription& field, bool switchOn);

/// The keys of the records heard (nested ones included) that stand on line n (from 1) of
/// text, in the order they stand there. Fields read from one key share its place.
std::vector<PlacedKey> KeysOn(const Text& text, long n, const detail::HeardFile& heard);

/// The key whose name or value lies under byte offset of line n (an offset at the end of a name
/// or value counts as on it), or nothing.
std::optional<PlacedKey> KeyAt(const Text& text, long n, const detail::HeardFile& heard,
                               std::size_t offset);

}  // namespace cadxmlcfg::tools::lsp
