// Names the export writes: a GIS layer is an output layer named by its LayerName, and a GIS
// attribute a field named by its AttrCode. Outputs take names equal but for letter case for
// one (tables of a database, files on many file systems), so two such names cannot both be
// written.
#include <cstring>
#include <map>

#include "tools/checker/Internal.h"
#include "tools/text/Ascii.h"

namespace cadxmlcfg::tools {
namespace detail {

namespace {

bool Is(const CheckedFile& file, const char* name) {
    return std::strcmp(file.file->name, name) == 0;
}

// Calls repeat(first, later) for each record whose field equals an earlier one's, letter case
// ignored (empty fields aside).
template <typename Repeat>
void Repeats(const std::vector<Record>& records, const char* field, Repeat repeat) {
    std::map<std::string, const Record*> seen;
    for (const Record& r : records) {
        const std::string text = r.Text(field);
        if (text.empty()) continue;
        const auto placed = seen.emplace(LowerAscii(text), &r);
        if (!placed.second) repeat(*placed.first->second, r);
    }
}

// Where the earlier record is, and how it spells the name when not alike.
std::string Earlier(const Record& first, const char* field, const std::string& later) {
    const std::string text = first.Text(field);
    return " (line " + std::to_string(first.LineOf(field)) +
           (text == later ? std::string() : ", " + Quote(text) + ": letter case is ignored") + ")";
}

}  // namespace

bool RepeatIsError(const cadxmlcfg::FileDescription& file, bool nested, const char* field) {
    return nested && std::strcmp(file.name, "gis-attrs") == 0 &&
           std::strcmp(field, "AttrCode") == 0;
}

void CheckGisNames(const std::vector<CheckedFile>& files, Sink& sink) {
    for (const CheckedFile& file : files) CheckGisNames(file, sink);
}

void CheckGisNames(const CheckedFile& file, Sink& sink) {
    if (!file.loaded) return;
    if (Is(file, "gis-layers")) {
        Repeats(file.records, "LayerName", [&](const Record& first, const Record& later) {
            const std::string name = later.Text("LayerName");
            sink.Add(
                "duplicate-layer-name", file.path, later.LineOf("LayerName"), 0,
                "GIS layer " + Quote(later.Text("Code")) + " has the LayerName " + Quote(name) +
                    ", as GIS layer " + Quote(first.Text("Code")) + " does" +
                    Earlier(first, "LayerName", name) +
                    ": the export writes each GIS layer as the layer its LayerName "
                    "names, and the two would be one. Give each GIS layer its own "
                    "LayerName.",
                {{file.path, first.LineOf("LayerName"), 0, "GIS layer with the same LayerName"}});
        });
    } else if (Is(file, "gis-attrs")) {
        for (const Record& set : file.records) {
            Repeats(set.nested, "AttrCode", [&](const Record& first, const Record& later) {
                const std::string code = later.Text("AttrCode");
                sink.Add("duplicate-attr-code", file.path, later.LineOf("AttrCode"), 0,
                         "GIS attribute set " + Quote(set.Text("ID")) + " names the field " +
                             Quote(code) + " twice, here and before" +
                             Earlier(first, "AttrCode", code) +
                             ": a layer holds one field of a name, so the export leaves out the "
                             "GIS layers of this set, and the GIS conversion "
                             "(getGisFieldNameByCode) finds only the first. Give each GIS "
                             "attribute its own AttrCode, or remove the repeat.",
                         {{file.path, first.LineOf("AttrCode"), 0,
                           "GIS attribute with the same AttrCode"}});
            });
        }
    }
}

}  // namespace detail
}  // namespace cadxmlcfg::tools
