#pragma once

#include <string>
#include <string_view>

#include <cadxmlcfg/core/Description.h>
#include <cadxmlcfg/core/ReadListener.h>

namespace cadxmlcfg {
namespace core {

/// Where the reader puts the records of a file: append adds an empty record to records and
/// returns it.
struct RecordSink {
    void* records;
    void* (*append)(void* records);
};

/// Why a read was refused, and where the reader stopped.
struct ReadOutcome {
    LoadFailure failure = LoadFailure::None;
    std::string message;
    long line = 0;
    long column = 0;
    std::string root;  ///< the document element found, when it is not the expected one
};

/// Reads the file at path as its description says, in one streaming pass, appending each record
/// to the sink as it is read. True when the whole file was read; false, with the reason in
/// outcome, when it was refused (the sink may then hold part of its records: the caller drops
/// them). The listener, when given, hears every key and every refusal.
bool ReadDefinition(const FileDescription& file, const CComString& path, RecordSink sink,
                    ReadListener* listener, ReadOutcome& outcome);
/// Reads a file's bytes, held in memory, as ReadDefinition reads the file itself; name stands for
/// the file in the parser's messages.
bool ReadDefinition(const FileDescription& file, std::string_view bytes, const CComString& name,
                    RecordSink sink, ReadListener* listener, ReadOutcome& outcome);

}  // namespace core
}  // namespace cadxmlcfg
