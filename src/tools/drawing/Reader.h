#pragma once

// Reading a drawing: GDAL's DXF driver gives the entities; the header variables and the layer
// table, which that driver keeps to itself, come from the few sections before the blocks.

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <cadxmlcfg/tools/Drawing.h>
#include "tools/drawing/Entity.h"

namespace cadxmlcfg::tools::drawing {

/// GDAL's drivers, registered once for the process: registering them again reorders GDAL's
/// list of drivers, which another thread may be going through to open a dataset.
void RegisterDrivers();

/// What the sections before the entities say.
struct DrawingHeader {
    enum class Kind { AsciiDxf, BinaryDxf, Dwg } kind = Kind::AsciiDxf;
    std::string version;   ///< $ACADVER, e.g. "AC1027"; empty when unknown
    std::string codepage;  ///< $DWGCODEPAGE, e.g. "ANSI_936"
    /// The encoding the drawing's texts are decoded from, as iconv names it: the one asked
    /// for (--encoding), else UTF-8 for AC1021 (R2007) and later whatever $DWGCODEPAGE says,
    /// else that code page (CP1252 when it names none); empty for a DWG, whose driver decodes
    /// its texts itself.
    std::string encoding;
    bool encodingAsked = false;  ///< the encoding was asked for, not read from the drawing
    /// False when $DWGCODEPAGE names a code page that CodepageEncoding does not know.
    bool codepageKnown = true;
    bool layerTableRead = false;  ///< false for binary DXF and DWG
    std::vector<DrawingLayer> layers;

    /// The layer of that name (letter case ignored), or nullptr.
    const DrawingLayer* Layer(const std::string& name) const;
};

/// Reads the header variables and the layer table of a DXF file (ASCII or binary; the layer
/// table only from ASCII), its texts decoded from encoding when it is not empty. False when the
/// file cannot be opened; error says why.
bool ReadHeader(const std::string& path, DrawingHeader& header, std::string& error,
                const std::string& encoding = std::string());

/// What GDAL complained about while reading, and the DXF line it names (0 when none).
struct ReadError {
    std::string message;
    long line = 0;
    /// The entity GDAL did not read, where the file shows which: its handle and layer.
    std::string handle, layer;
};

/// The entities of a drawing, one at a time and in file order: each GDAL feature beside the
/// same entity of the file (by handle), the features GDAL makes of one entity as one.
class DrawingReader {
  public:
    DrawingReader();
    ~DrawingReader();
    DrawingReader(const DrawingReader&) = delete;
    DrawingReader& operator=(const DrawingReader&) = delete;

    /// Opens the drawing (DXF; DWG where GDAL has a driver for it), its texts decoded from
    /// encoding (an iconv name) when it is not empty, else as the drawing says. False with a
    /// message when GDAL cannot read it.
    bool Open(const std::string& path, const CodeConvention& convention,
              const std::string& encoding, std::string& error);
    const DrawingHeader& Header() const;
    const CodeConvention& Convention() const;

    /// The next entity; false at the end.
    bool Next(DrawingEntity& entity);
    /// What GDAL complained about while reading since the last call (entities it skipped).
    std::vector<ReadError> TakeReadErrors();
    /// After the last entity: the entities of the drawing (those GDAL passes over too).
    std::size_t EntitiesRead() const;
    /// After the last entity: per DXF entity type, the entities GDAL gave no feature for, with
    /// the line of the first.
    const std::map<std::string, std::pair<std::size_t, long>>& PassedOver() const;
    /// After the last entity: why the drawing is not whole (cut off, a section without
    /// ENDSEC), or "" when it is or cannot be told; and the last line read.
    const std::string& CutOff() const;
    long CutOffLine() const;
    /// The share of the file read so far, 0 to 1; -1 when not known.
    double Progress() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

/// Decodes the \U+XXXX escapes that CAD programs write for characters outside the code page.
std::string Unescape(const std::string& text);

}  // namespace cadxmlcfg::tools::drawing
