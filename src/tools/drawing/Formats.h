#pragma once

// The output formats the export writes, and what each does to names, types and values on the
// way: stated here once, so that the export knows before it writes a value whether the format
// keeps it, and says so when it does not.

#include <string>
#include <vector>

#include <cadxmlcfg/tools/Drawing.h>

#include "tools/drawing/Fields.h"

namespace cadxmlcfg::tools::drawing {

struct OutputFormat {
    using Kind = FieldRule::Kind;

    const char* driver;  ///< GDAL's name of it
    /// Where the layers go: all in one dataset at OUT, or one file per layer (named after the
    /// layer, with this extension) in a folder OUT.
    bool folder;
    /// Of each layer's file (folder), else of the dataset's name: the name a batch export gives
    /// each drawing's output, and the one OUT must have where the dataset is a folder of the
    /// driver's own files (datasetFiles: "gdb").
    const char* extension;
    /// Text goes out as UTF-8 and the output says so; else only ASCII text is written.
    bool utf8;
    /// The most bytes a field name may have; 0 for no limit the export knows of.
    std::size_t fieldNameBytes;
    /// Field names are ASCII: each other character becomes _ (MapInfo would keep a byte of it).
    bool asciiFieldNames;
    /// The most bytes a text value may have; 0 for no limit.
    std::size_t textBytes;
    /// How numbers with decimals are written.
    enum class Reals {
        Exact,        ///< as the double they are
        Significant,  ///< as text of 15 significant digits
        Json,         ///< 17 significant digits, fewer (down to 14) where that ends a run of
                      ///< six 0s or 9s after the point
        Decimals,     ///< dBase: 15 decimals, cut to 24 characters
    } reals;
    /// Layer names are laundered as File Geodatabase tables are: characters other than ASCII
    /// letters, digits and _ become _, and a name that starts with a digit gets _ in front.
    bool launderLayerNames;
    /// Coordinates are whole numbers within bounds set per layer (MapInfo): the GIS layer's
    /// extent is given as the bounds, so that they keep their decimals.
    bool bounds;
    /// The kind each DataType kind is kept as, in the order of FieldRule::Kind.
    std::vector<Kind> keeps;
    /// Layer creation options, each NAME=VALUE: text in UTF-8 and saying so, types kept, names
    /// as the standard spells them.
    std::vector<const char*> layerOptions;
    /// The files the driver writes for a layer or beside its dataset, by extension (a layer's
    /// own file and its companions), and whole names of the dataset's own files (a .gdb
    /// folder's): what an earlier export may have left in a folder that --overwrite replaces.
    std::vector<const char*> layerFiles;
    std::vector<const char*> datasetFiles;
    /// How a Float field holds its numbers: as the reals rule says, as single precision numbers
    /// (about 7 significant digits), or as text of 8 significant digits.
    enum class Floats { AsReals, Singles, Significant8 } floats;
    /// The most characters a whole number may have, 0 for no limit: a dBase column wider than
    /// 18 reads back as numbers with decimals.
    std::size_t wholeChars;

    /// The type a field of this kind is written as.
    Kind Keeps(Kind kind) const { return keeps[static_cast<std::size_t>(kind)]; }
};

/// The format GDAL's driver of that name writes, or nullptr when the export does not write it.
const OutputFormat* FindOutputFormat(const std::string& driver);

/// The name a GIS layer's output layer gets: nothing in it may lead out of the output
/// (separators, control characters, a name of dots), and the format's own rules.
std::string OutputLayerName(const OutputFormat& format, const std::string& layerName);
/// Two output layer names that are one name to the format (and to file systems that ignore
/// letter case) have the same key.
std::string OutputNameKey(const std::string& outputName);

/// What becomes of a value on the way into a field of the format.
struct Conversion {
    bool changed = false;  ///< written otherwise than the field's text says
    bool refused = false;  ///< not written at all: the field stays empty
    std::string written;   ///< the text to write (when changed, what the output will hold)
    std::string why;       ///< when changed or refused, in words
};
/// The value as the format will hold it, known from the field's kind, the kind the format keeps
/// it as and the format's rules.
Conversion Convert(const OutputFormat& format, const FieldRule& field, const std::string& text);

/// A field name as the format holds it: ASCII where it must be, cut to its limit at a character
/// boundary.
std::string FieldNameFor(const OutputFormat& format, const std::string& code);

/// A kind in words, as messages name it: "Short (16-bit integer)".
std::string KindWords(FieldRule::Kind kind);

}  // namespace cadxmlcfg::tools::drawing
