#include <cadxmlcfg/gis/GisLayerDef.h>

#include "core/DescriptionLines.h"
#include "gis/GisDefData.h"

namespace {

// The geometry each GIS layer type receives, by GDAL's names of geometry types.
const cadxmlcfg::ValueDescription& LayerTypes() {
    using Term = cadxmlcfg::ValueTerm;
    static const cadxmlcfg::ValueDescription d = [] {
        cadxmlcfg::ValueDescription v{
            "a GIS layer type",
            {Term{"1", "points: from points and the insertion points of block references", "point",
                  Term::Follows::Nothing, "POINT"},
             Term{"2", "lines: from lines, polylines, splines and arcs", "line",
                  Term::Follows::Nothing, "LINESTRING"},
             Term{"3", "polygons: from closed polylines and hatches, one part each", "polygon",
                  Term::Follows::Nothing, "POLYGON"}}};
        v.open = true;
        v.otherwise = "any geometry: the export takes it as GDAL gives it";
        return v;
    }();
    return d;
}

}  // namespace

const cadxmlcfg::FileDescription& cadxmlcfg::describe::GisLayers() {
    using namespace cadxmlcfg::core;
    using L = CGisLayerDef::LayerItem;
    constexpr Form C = Form::ChildElement;
    static const LevelDescription layer = Obeying(
        Level<L>("GIS layer",
                 {Text<&L::Code>("Code", C), Text<&L::Des>("Des", C),
                  Text<&L::LayerName>("LayerName", C), Text<&L::LayerAlias>("LayerAlias", C),
                  Double<&L::MinX>("MinX", C), Double<&L::MinY>("MinY", C),
                  Double<&L::MaxX>("MaxX", C), Double<&L::MaxY>("MaxY", C),
                  Integer<&L::HasAttribute>("HasAttribute", C), Text<&L::AttrCode>("AttrCode", C),
                  Means(Integer<&L::LayerType>("LayerType", C), LayerTypes())}),
        {{RecordRuleDescription::Kind::Extent,
          {"MinX", "MinY", "MaxX", "MaxY"},
          "where the extent is set, MinX is below MaxX and MinY below MaxY (an axis is set when "
          "both its keys are given, not both 0)",
          "the drawing check tests coordinates against the extent only where MinX is below MaxX "
          "and MinY below MaxY, and otherwise tests none, without a word"}});
    static const FileDescription file{
        "gis-layers",
        "GISLayerDef.xml",
        "GISTemplet",
        ClassName<CGisLayerDef>(),
        "GIS layers",
        FileDescription::Switch::None,
        &layer,
        {FindOne("getLayerItem", "Code", Compare::Exact), Listing("getAllLayerID", "Code")},
        {{false, "AttrCode", "gis-attrs", false, "ID", Compare::Exact, nullptr,
          "getGisLayerAttrDef", "the GIS conversion finds no fields for {}"}},
        {{false, "Code"}},
        {},
        "the GIS conversion"};
    return file;
}

CGisLayerDef::CGisLayerDef() = default;
CGisLayerDef::CGisLayerDef(const CGisLayerDef& other) = default;
CGisLayerDef& CGisLayerDef::operator=(const CGisLayerDef& other) = default;
CGisLayerDef::~CGisLayerDef() = default;

int CGisLayerDef::IsLoad() const { return m_Data->def.IsLoad(); }
int CGisLayerDef::Load(CComString path) { return m_Data->def.Load(path); }
const std::vector<CGisLayerDef::LayerItem>& CGisLayerDef::Items() const {
    return m_Data->def.Items();
}

int CGisLayerDef::getLayerItem(const CComString& code, LayerItem& item) const {
    return m_Data->def.CopyFound(m_Data->byCode, code, item);
}

int CGisLayerDef::getLayerAttrCode(const CComString& code, CString& attrCode) const {
    const LayerItem* found = m_Data->def.Find(m_Data->byCode, code);
    if (!found) return 0;
    attrCode = CString(found->AttrCode);
    return 1;
}

int CGisLayerDef::getAllLayerID(_StringVectorImpl<CComString>& codes) const {
    return m_Data->def.CopyListing(m_Data->allCode, codes);
}
