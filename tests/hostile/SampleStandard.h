#pragma once

// A small drawing standard of all eleven files whose records link as a real standard's do, for
// the suites that need every definition at once (threads, allocation failure). Each file holds
// a few records and every kind of nested list; the expected answers of the tests follow from
// the texts below.

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace sample_standard {

struct File {
    const char* name;
    const char* content;
};

inline const std::vector<File>& Files() {
    static const std::vector<File> files = {
        {"CADLayerSet.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<CADLayerSet.Root IsAttr="true">
  <Layer LayerID="JTSS" LayerName="交通设施" GroupName="Traffic" EntType="LINE|LWPOLYLINE"
         Color="8" LineType="Continuous" LineWidth="25"><IsClose>false</IsClose></Layer>
  <Layer LayerID="JMD" LayerName="居民地" GroupName="Buildings" EntType="LWPOLYLINE|&quot;A|B&quot;"
         Color="7" LineType="Continuous" LineWidth="30"><IsClose>true</IsClose></Layer>
  <Layer LayerID="DLSS" LayerName="独立地物" GroupName="buildings" EntType="INSERT"
         Color="6" LineType="Dashed" LineWidth="0"/>
</CADLayerSet.Root>
)"},
        {"CADEntSet.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<CADEntSet.Root>
  <Ent><Code>410101</Code><Des>道路边线</Des><EntType>LINE|LWPOLYLINE</EntType>
    <LayerID>jtss</LayerID><ColorIndex>8</ColorIndex><IsClose>false</IsClose>
    <LineType>Continuous</LineType><LineWidth>25</LineWidth><GlobeWidth>0</GlobeWidth>
    <HasHatch>false</HasHatch><Thickness>0</Thickness><AttributeFun>road</AttributeFun>
    <AttributeID>ATT_ROAD</AttributeID><Ent>LWPOLYLINE</Ent></Ent>
  <Ent><Code>310101</Code><Des>房屋</Des><EntType>LWPOLYLINE|HATCH</EntType>
    <LayerID>JMD</LayerID><ColorIndex>7</ColorIndex><IsClose>true</IsClose>
    <LineType>Continuous</LineType><LineWidth>30</LineWidth><GlobeWidth>0</GlobeWidth>
    <HasHatch>true</HasHatch><AttributeID>ATT_HOUSE</AttributeID></Ent>
  <Ent><Code>990000</Code><Des>孤立要素</Des><LayerID>NOWHERE</LayerID></Ent>
</CADEntSet.Root>
)"},
        {"CADEntAttrSet.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<CADEntAttrSet.Root>
  <AttrSet ID="ATT_ROAD">
    <Attr ID="DLMC"><AttrEName>RoadName</AttrEName><AttrName>道路名称</AttrName>
      <AttrType>String</AttrType><AttrLen>40</AttrLen><IsMust>true</IsMust></Attr>
    <Attr ID="KD"><AttrEName>Width</AttrEName><AttrName>宽度</AttrName>
      <AttrType>Double</AttrType><AttrLen>8</AttrLen><DefaultValue>7.5</DefaultValue></Attr>
  </AttrSet>
  <AttrSet ID="ATT_HOUSE">
    <Attr ID="CS"><AttrEName>Floors</AttrEName><AttrName>层数</AttrName>
      <AttrType>Int</AttrType><AttrLen>3</AttrLen><IsNull>false</IsNull></Attr>
    <Attr ID="cs"><AttrEName>FloorsAgain</AttrEName></Attr>
  </AttrSet>
</CADEntAttrSet.Root>
)"},
        {"CADLayerToEntSet.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<CADLayerToEntSet.Root>
  <Layer LayerID="JTSS"><Ent><EntId>410101</EntId><SelectKey>1</SelectKey></Ent>
    <Ent><EntId>404040</EntId><SelectKey>0</SelectKey></Ent></Layer>
  <Layer LayerID="JMD"><Ent><EntId>310101</EntId></Ent></Layer>
  <Layer LayerID="EMPTY"/>
</CADLayerToEntSet.Root>
)"},
        {"CADEntSubjectSet.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<CADEntSubjectSet.Root>
  <Subject ID="Roads"><Member ID="410101"/><Member ID="410102"/></Subject>
  <Subject ID="Houses"><Member ID="310101"/></Subject>
</CADEntSubjectSet.Root>
)"},
        {"CADCmdEntIDMap.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<CmdMapInfo.Root>
  <Map><Command>DrawRoad</Command><EntId>410101</EntId><EntLayer>JTSS</EntLayer></Map>
  <Map><Command>DrawHouse</Command><EntId>310101</EntId><EntLayer>JMD</EntLayer></Map>
</CmdMapInfo.Root>
)"},
        {"CADCheckItemSet.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<CADCheckItemSet.Root>
  <CheckType Title="Topology">
    <CheckItem><Title>Overlaps</Title><Command>CHKOVL</Command><CommandParam>0.01</CommandParam></CheckItem>
    <CheckItem><Title>Gaps</Title><Command>CHKGAP</Command></CheckItem>
  </CheckType>
  <CheckType Title="Attributes"><CheckItem><Title>Missing</Title><Command>CHKATT</Command></CheckItem></CheckType>
</CADCheckItemSet.Root>
)"},
        {"CADLogicSet.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<CADLogicSet.Root>
  <Logic ID="L001"><LogicType>Connect</LogicType><Element1>410101</Element1>
    <Element2>410102</Element2><Weightiness>3</Weightiness><Message>道路相接</Message></Logic>
  <Logic ID="L002"><LogicType>NotCross</LogicType><Element1>310101</Element1>
    <Element2>310101</Element2><Weightiness>5</Weightiness><Message>房屋不相交</Message></Logic>
</CADLogicSet.Root>
)"},
        {"GISLayerDef.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<GISTemplet>
  <Layer><Code>LRDL</Code><Des>道路</Des><LayerName>Roads</LayerName><LayerAlias>道路层</LayerAlias>
    <MinX>0</MinX><MinY>0</MinY><MaxX>1000.5</MaxX><MaxY>2000</MaxY><HasAttribute>1</HasAttribute>
    <AttrCode>GA_ROAD</AttrCode><LayerType>2</LayerType></Layer>
  <Layer><Code>RESA</Code><Des>房屋</Des><LayerName>Houses</LayerName><HasAttribute>1</HasAttribute>
    <AttrCode>GA_HOUSE</AttrCode><LayerType>3</LayerType></Layer>
</GISTemplet>
)"},
        {"GISAttDef.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<GISAttributeTemplet>
  <AttrSet ID="GA_ROAD">
    <Attr><AttrCode>GB</AttrCode><AttrName>分类码</AttrName><DataType>Int</DataType><Length>6</Length></Attr>
    <Attr><AttrCode>NAME</AttrCode><AttrName>名称</AttrName><DataType>String</DataType><Length>40</Length></Attr>
  </AttrSet>
  <AttrSet ID="GA_HOUSE">
    <Attr><AttrCode>FLOORS</AttrCode><AttrName>层数</AttrName><DataType>Int</DataType></Attr>
  </AttrSet>
</GISAttributeTemplet>
)"},
        {"CADtoGISDef.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<CADToGISLayerTemplet>
  <Mapping><CADEntityCode>410101</CADEntityCode><GISLayerCode>LRDL</GISLayerCode>
    <GISLayerName>Roads</GISLayerName><HasAttribute>1</HasAttribute>
    <Attributes>
      <Pair><CADAttCode>CODE</CADAttCode><CADAttName>要素代码</CADAttName><IsNatrueAttr>1</IsNatrueAttr>
        <GISAttCode>GB</GISAttCode><GISAttName>分类码</GISAttName></Pair>
      <Pair><CADAttCode>DLMC</CADAttCode><CADAttName>道路名称</CADAttName><IsNatrueAttr>0</IsNatrueAttr>
        <GISAttCode>NAME</GISAttCode><GISAttName>名称</GISAttName></Pair>
    </Attributes></Mapping>
  <Mapping><CADEntityCode>310101</CADEntityCode><GISLayerCode>RESA</GISLayerCode>
    <GISLayerName>Houses</GISLayerName><HasAttribute>1</HasAttribute>
    <Attributes><Pair><CADAttCode>CS</CADAttCode><GISAttCode>FLOORS</GISAttCode></Pair></Attributes>
  </Mapping>
</CADToGISLayerTemplet>
)"},
    };
    return files;
}

/// Writes every file into dir; each file appears whole, by a rename, so a reader never sees
/// part of it. Returns false when a file could not be written.
inline bool WriteAll(const std::string& dir) {
    for (const File& f : Files()) {
        const std::string path = dir + "/" + f.name;
        const std::string partial = path + ".partial";
        std::FILE* out = std::fopen(partial.c_str(), "wb");
        if (!out) return false;
        const std::string text = f.content;
        const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
        if (std::fclose(out) != 0 || !written) return false;
        if (std::rename(partial.c_str(), path.c_str()) != 0) return false;
    }
    return true;
}

inline const char* Content(const std::string& name) {
    for (const File& f : Files()) {
        if (name == f.name) return f.content;
    }
    return "";
}

}  // namespace sample_standard
