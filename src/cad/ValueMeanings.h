#pragma once

#include <cadxmlcfg/core/Description.h>

// What the values of the CAD files' fields mean to the tools, shared by the layers and the
// entities that both carry them.
namespace cadxmlcfg {
namespace describe {

/// A layer's Color.
const ValueDescription& LayerColours();
/// An entity's ColorIndex.
const ValueDescription& EntityColours();
/// LineWidth, of a layer or an entity: a DXF line weight.
const ValueDescription& LineWeights();
/// LineType, of a layer or an entity.
const ValueDescription& LineTypes();
/// The items of EntType, of a layer or an entity: DXF entity types.
const ValueDescription& EntityTypes();
/// The rule of EntType: one entity type an item.
RecordRuleDescription EntityTypeList();

}  // namespace describe
}  // namespace cadxmlcfg
