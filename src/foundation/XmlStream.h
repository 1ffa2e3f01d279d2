#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <cadxmlcfg/foundation/XMLUtil.h>

namespace cadxmlcfg {
namespace xml {

/// Why a file gave no document.
enum class Refusal {
    None,
    Missing,        ///< no such file, or it could not be opened
    NotRegular,     ///< a directory, a FIFO, a device in its place
    Unreadable,     ///< reading failed before the end
    NotWellFormed,  ///< libxml2 refused it (its first message says why)
    OverLimit,      ///< a start tag, the nesting, the entity expansion or a NUL byte over a limit
    Stopped,        ///< the events refused it
};

/// An attribute of a start tag as the parser hands it over: the value is not NUL-terminated.
struct Attribute {
    const char* prefix;  ///< null when none
    const char* local;
    const char* value;
    const char* valueEnd;
    long line;  ///< the line of its value in a start tag over several lines; else the tag's
};

/// What a stream of a document delivers: every element of the document itself, in order, and
/// the text in element content, with entity references expanded and CDATA included. Elements
/// that come out of an entity reference add only their text, as the text of a DOM element
/// does; they are never elements of the document's own.
class Events {
  public:
    virtual ~Events() = default;
    /// A start tag, complete, at the line and column where it ends. False stops the stream and
    /// refuses the document.
    virtual bool Start(const char* prefix, const char* local, const Attribute* attributes,
                       int count, long line, long column) = 0;
    virtual void End() = 0;
    virtual void Text(const char* text, int length) = 0;
};

/// How a stream ended.
struct Outcome {
    Refusal refusal = Refusal::None;
    std::string reason;  ///< the reader's own words, or libxml2's first message
    long line = 0;
    long column = 0;
};

/// Streams the file at path through events, with the same options, limits and silence as
/// CXMLUtil::LoadXMLDoc and without building a document. Messages of the parser go to errors
/// when given.
Outcome Stream(const CComString& path, Events& events, std::vector<CXMLReadError>* errors);
/// Streams a document held in memory, size bytes at bytes, as Stream reads a file: with the same
/// options, limits and refusals; name stands for the file in the parser's messages.
Outcome Stream(const char* bytes, std::size_t size, const CComString& name, Events& events,
               std::vector<CXMLReadError>* errors);

}  // namespace xml
}  // namespace cadxmlcfg
