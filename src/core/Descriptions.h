#pragma once

#include <cadxmlcfg/core/Description.h>

// The description of each definition file, defined beside its class.
namespace cadxmlcfg {
namespace describe {

const FileDescription& Layers();
const FileDescription& Entities();
const FileDescription& EntityAttrs();
const FileDescription& LayerEntities();
const FileDescription& Subjects();
const FileDescription& Commands();
const FileDescription& Checks();
const FileDescription& Logic();
const FileDescription& GisLayers();
const FileDescription& GisAttrs();
const FileDescription& CadToGis();

}  // namespace describe
}  // namespace cadxmlcfg
