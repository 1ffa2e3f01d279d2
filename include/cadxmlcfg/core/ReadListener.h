#pragma once

#include <cstddef>
#include <string>

#include <cadxmlcfg/core/Description.h>
#include <cadxmlcfg/core/Export.h>

namespace cadxmlcfg {

/// Why a definition file was not loaded.
enum class LoadFailure {
    None,            ///< it loaded, or no load was tried yet
    Missing,         ///< no such file, or it could not be opened
    NotRegularFile,  ///< a directory, a FIFO or a device in its place
    Unreadable,      ///< reading it failed before its end
    NotWellFormed,   ///< not well-formed XML (libxml2's message says where and why)
    WrongRoot,       ///< its document element is not the one of its definition
    OverLimit,       ///< over a limit on hostile files (the message names it)
};

/// What a Load heard while reading a file, for tools that explain a standard to its author. The
/// library calls these as it reads, in document order; each does nothing unless overridden.
/// Lines count from 1; a column is 0 when unknown.
class CADXMLCFG_API ReadListener {
  public:
    virtual ~ReadListener();

    /// The document element, and whether its "IsAttr" switch is on.
    virtual void Root(const std::string& name, bool switchOn, long line);
    /// Each attribute of the document element, as written, in document order.
    virtual void RootAttribute(const std::string& name, const CComString& value, long line,
                               long column);
    /// A record element begins: the index-th record of the file, or the index-th nested record
    /// of the file's last record.
    virtual void Record(const LevelDescription& level, std::size_t index, bool nested, long line);
    /// The name of the element of the record that Record announced just before, as written.
    virtual void RecordElement(const LevelDescription& level, const std::string& name, long line,
                               long column);
    /// A key was read into a field, as text, in the form it was looked for.
    virtual void Key(const LevelDescription& level, const FieldDescription& field, Form form,
                     const CComString& text, long line, long column);
    /// A record's element lacks the key of a field: the field took its default.
    virtual void Missing(const LevelDescription& level, const FieldDescription& field, long line);
    /// A second child element of a key the record already read, or a second attribute of it
    /// (its name in other letter case): it is ignored.
    virtual void Repeated(const LevelDescription& level, const FieldDescription& field, long line,
                          long column);
    /// An attribute or child element of a record that no key of its level names (form says which).
    virtual void Unnamed(const LevelDescription& level, Form form, const std::string& name,
                         long line, long column);
    /// A key written in the other form than the one it is read from: it was not read.
    virtual void OtherForm(const LevelDescription& level, const FieldDescription& field, Form found,
                           long line, long column);
    /// The file was refused and nothing of it kept.
    virtual void Refused(LoadFailure why, const std::string& message, long line, long column);
};

}  // namespace cadxmlcfg
