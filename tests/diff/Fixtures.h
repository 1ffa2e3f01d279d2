#pragma once

// A small standard that joins its files as a real one does, written one record a line (the
// document element on line 1, the n-th record on line n + 1), and variants of it.

#include <map>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace diff_testing {

/// File name to content; an empty content leaves the file out.
using Files = std::map<std::string, std::string>;

inline std::string File(const std::string& root, const std::vector<std::string>& records) {
    std::string out = "<" + root + ">\n";
    for (const std::string& r : records) out += r + "\n";
    return out + "</" + root + ">\n";
}

inline std::string Tag(const std::string& name, const std::string& text) {
    return "<" + name + ">" + text + "</" + name + ">";
}

inline std::string Layer(const std::string& id, const std::string& name, const std::string& color) {
    return "<Layer>" + Tag("LayerID", id) + Tag("LayerName", name) + Tag("Color", color) +
           "</Layer>";
}
inline std::string Layers(const std::vector<std::string>& extra = {},
                          const std::string& jmdColor = "7") {
    std::vector<std::string> records{Layer("KZD", "Control", "1"),
                                     Layer("JMD", "Buildings", jmdColor),
                                     Layer("JTSS", "Roads", "3")};
    records.insert(records.end(), extra.begin(), extra.end());
    return File("CADLayerSet.Root", records);
}

inline std::string Entity(const std::string& code, const std::string& des,
                          const std::string& layer) {
    return "<Entity>" + Tag("Code", code) + Tag("Des", des) + Tag("LayerID", layer) + "</Entity>";
}
inline std::string Entities(const std::string& houseLayer = "JMD") {
    return File("CADEntSet.Root",
                {Entity("110101", "Point", "KZD"), Entity("310101", "House", houseLayer)});
}

inline std::string LayerEntities(const std::vector<std::string>& codes) {
    std::string layer = "<Layer LayerID=\"JMD\">";
    for (const std::string& c : codes)
        layer += "<Ent>" + Tag("EntId", c) + Tag("SelectKey", "0") + "</Ent>";
    return File("CADLayerToEntSet.Root", {layer + "</Layer>"});
}

inline std::string Mapping(const std::string& gisLayer, const std::string& cadField = "CODE") {
    return File("CADToGISLayerTemplet",
                {"<Mapping>" + Tag("CADEntityCode", "310101") + Tag("GISLayerCode", gisLayer) +
                 "<Attributes><Pair>" + Tag("CADAttCode", cadField) + Tag("GISAttCode", "GB") +
                 "</Pair></Attributes></Mapping>"});
}

inline std::string Subjects(const std::string& id) {
    return File("CADEntSubjectSet.Root",
                {"<Subject ID=\"" + id + "\"><Member ID=\"310101\"/></Subject>"});
}

/// Layers KZD, JMD and JTSS; entities 110101 on KZD and 310101 on JMD; the layer JMD offering
/// 310101 and 310102 (which no entity has); 310101 mapped to the GIS layer RESA, whose
/// attribute set RESA_ATT has the fields GB and NAME; one subject.
inline Files Base() {
    return {
        {"CADLayerSet.xml", Layers()},
        {"CADEntSet.xml", Entities()},
        {"CADLayerToEntSet.xml", LayerEntities({"310101", "310102"})},
        {"CADtoGISDef.xml", Mapping("RESA")},
        {"GISLayerDef.xml",
         File("GISTemplet", {"<GISLayer>" + Tag("Code", "RESA") + Tag("LayerName", "Buildings") +
                             Tag("AttrCode", "RESA_ATT") + "</GISLayer>"})},
        {"GISAttDef.xml",
         File("GISAttributeTemplet",
              {"<AttSet ID=\"RESA_ATT\"><Field>" + Tag("AttrCode", "GB") + "</Field><Field>" +
               Tag("AttrCode", "NAME") + "</Field></AttSet>"})},
        {"CADEntSubjectSet.xml", Subjects("Settlement")},
    };
}

/// The base standard with some files replaced (or, given empty, left out).
inline Files With(const Files& changes) {
    Files files = Base();
    for (const auto& [name, content] : changes) files[name] = content;
    return files;
}

inline void Write(const testing_support::TempDir& dir, const Files& files) {
    for (const auto& [name, content] : files)
        if (!content.empty()) dir.Write(name, content);
}

}  // namespace diff_testing
