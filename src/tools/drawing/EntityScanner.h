#pragma once

// A walk over the group codes of an ASCII DXF, in step with GDAL's reading of it: for each
// entity of the ENTITIES section what GDAL's features leave out (its line, the colour of a block
// reference, the raw bytes of its texts), the entities GDAL passes over, and whether the file
// ends as a DXF ends. It keeps one entity at a time.

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tools/drawing/CodePages.h"

namespace cadxmlcfg::tools::drawing {

/// One entity of the ENTITIES section as its group codes give it, with the ATTRIB, VERTEX and
/// SEQEND entities that follow it as its own.
struct ScannedEntity {
    std::string type;    ///< the DXF entity name (group 0)
    std::string handle;  ///< group 5, upper case without leading zeros; empty when none
    long line = 0;       ///< the line of its group 0
    std::string layer;   ///< group 8 as written, undecoded
    bool colourGiven = false;
    int colour = 256;  ///< group 62: 0 ByBlock, 256 ByLayer (also when not given)
    bool trueColourGiven = false;
    unsigned trueColour = 0;                 ///< group 420, 0xRRGGBB
    std::string linetype;                    ///< group 6 as written; empty when not given
    std::string blockName;                   ///< an INSERT's group 2 as written, undecoded
    std::vector<std::string> attributeTags;  ///< the tags of its ATTRIBs, undecoded
    /// Texts whose bytes are not valid in the drawing's encoding: how many, and the first.
    std::size_t badTexts = 0;
    long badLine = 0;
    int badCode = 0;
    std::string badRaw;
};

/// A handle as compared: upper case, without leading zeros and blanks.
std::string NormalHandle(const std::string& handle);

class EntityScanner {
  public:
    EntityScanner();
    ~EntityScanner();
    EntityScanner(const EntityScanner&) = delete;
    EntityScanner& operator=(const EntityScanner&) = delete;

    /// Opens an ASCII DXF whose texts are in that encoding (an iconv name); false when the
    /// file cannot be opened.
    bool Open(const std::string& path, const std::string& encoding);
    /// The next entity of the ENTITIES section; false after its last.
    bool Next(ScannedEntity& entity);
    /// Reads the rest of the file, to tell whether it ends as a DXF ends.
    void Finish();
    /// Why the file does not end as a DXF ends (cut off, a section without ENDSEC, a line that
    /// is no group code), or "" when it does or has not been read that far.
    const std::string& Problem() const { return m_problem; }
    /// The line where that showed: the last line read.
    long ProblemLine() const { return m_problemLine; }

    /// Where the walk is, to come back to.
    struct Mark {
        long long offset = 0;
        long line = 0;
        int code = 0;
        std::string value;
        bool have = false, expectName = false, inEntities = false, entitiesDone = false,
             eof = false;
        std::string section;
        long valueLine = 0;
    };
    Mark Tell() const;
    void Seek(const Mark& mark);

  private:
    // The next line without its end, valid until the next read; false at the end of the file.
    bool ReadLine(std::string_view& line);
    bool ReadPair();
    bool TopLevel(bool stopAtEntities);
    void SetProblem(const std::string& problem, long line);
    void CheckText(ScannedEntity& entity);

    std::FILE* m_file = nullptr;
    std::vector<char> m_buffer;
    std::size_t m_pos = 0, m_end = 0;
    bool m_atEnd = false;          // the file has no more bytes than the buffer holds
    std::string m_long;            // a line longer than the buffer, cut
    long long m_bufferOffset = 0;  // the file offset of m_buffer[0]
    std::unique_ptr<Decoder> m_decoder;
    std::string_view m_value;  // the value of the last pair
    Mark m_at;                 // the state; offset is not kept up to date here (Tell computes it)
    std::string m_problem;
    long m_problemLine = 0;
};

}  // namespace cadxmlcfg::tools::drawing
