#pragma once

// What a Standard holds: its eleven definitions, owned or (the process-wide standard) those of
// CADXmlCfg, with what each needs to be loaded and walked without its type.

#include <cadxmlcfg/facade/Standard.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <string_view>

#include "cad/CadDefData.h"
#include "check/CheckDefData.h"
#include "core/Descriptions.h"
#include "core/ModulePath.h"
#include "gis/GisDefData.h"

namespace cadxmlcfg {

// The eleven definitions of a standard, owned, for a standard of its own directory.
struct OwnedDefinitions {
    CLayerDef layers;
    CEntDef entities;
    CEntAttrDef entityAttrs;
    CLayerToEntDef layerEntities;
    CCadSubjectDef subjects;
    CCmdEntIdMapDef commands;
    CCheckItemDef checks;
    CEntLogicDef logic;
    CGisLayerDef gisLayers;
    CGisEntAttrDef gisAttrs;
    CCADtoGISDef cadToGis;
};

// Hidden although Standard is exported: nothing of the standard's insides, down to the thunks its
// templates make for each definition, leaves the library.
struct __attribute__((visibility("hidden"))) Standard::Impl {
    // One definition: its object, what it needs to be worked on without its type, and how its
    // last load went.
    struct Slot {
        const FileDescription* file;
        void* def;
        int (*isLoad)(const void* def);
        // From the file at path, or from bytes in its place when given.
        int (*load)(void* def, const CComString& path, const std::string_view* bytes,
                    ReadListener* listener, core::ReadOutcome* outcome);
        std::size_t (*count)(const void* def);
        const void* (*at)(const void* def, std::size_t i);
        const void* (*find)(const void* def, std::size_t lookup, const CComString& key);
        int (*list)(const void* def, std::size_t lookup, const CComString& key,
                    _StringVectorImpl<CComString>& out);
        LoadState state;
    };

    template <class Def>
    static Slot SlotOf(const FileDescription& file, Def& def) {
        Slot s{&file, &def, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, {}};
        s.isLoad = [](const void* d) { return static_cast<const Def*>(d)->IsLoad(); };
        s.load = [](void* d, const CComString& path, const std::string_view* bytes,
                    ReadListener* listener, core::ReadOutcome* outcome) {
            auto& def = static_cast<Def*>(d)->m_Data->def;
            return bytes ? def.LoadBytes(*bytes, path, listener, outcome)
                         : def.Load(path, listener, outcome);
        };
        s.count = [](const void* d) { return static_cast<const Def*>(d)->Items().size(); };
        s.at = [](const void* d, std::size_t i) -> const void* {
            return &static_cast<const Def*>(d)->Items()[i];
        };
        s.find = [](const void* d, std::size_t lookup, const CComString& key) -> const void* {
            return static_cast<const Def*>(d)->m_Data->def.Find(lookup, key);
        };
        s.list = [](const void* d, std::size_t lookup, const CComString& key,
                    _StringVectorImpl<CComString>& out) {
            const auto& def = static_cast<const Def*>(d)->m_Data->def;
            if (!def.IsLoad()) return 0;
            const LookupDescription& l = def.File().lookups[lookup];
            if (l.kind == LookupDescription::Kind::Listing) return def.CopyListing(lookup, out);
            const _StringVectorImpl<CComString>* members = def.Group(lookup, key);
            if (members)
                out = *members;
            else
                out.clear();
            return 1;
        };
        return s;
    }

    Impl(const CComString& dir, OwnedDefinitions* defs, CLayerDef& layers, CEntDef& entities,
         CEntAttrDef& entityAttrs, CLayerToEntDef& layerEntities, CCadSubjectDef& subjects,
         CCmdEntIdMapDef& commands, CCheckItemDef& checks, CEntLogicDef& logic,
         CGisLayerDef& gisLayers, CGisEntAttrDef& gisAttrs, CCADtoGISDef& cadToGis)
        : directory(dir),
          owned(defs),
          m_layers(layers),
          m_entities(entities),
          m_entityAttrs(entityAttrs),
          m_layerEntities(layerEntities),
          m_subjects(subjects),
          m_commands(commands),
          m_checks(checks),
          m_logic(logic),
          m_gisLayers(gisLayers),
          m_gisAttrs(gisAttrs),
          m_cadToGis(cadToGis),
          slots{SlotOf(describe::Layers(), layers),
                SlotOf(describe::Entities(), entities),
                SlotOf(describe::EntityAttrs(), entityAttrs),
                SlotOf(describe::LayerEntities(), layerEntities),
                SlotOf(describe::Subjects(), subjects),
                SlotOf(describe::Commands(), commands),
                SlotOf(describe::Checks(), checks),
                SlotOf(describe::Logic(), logic),
                SlotOf(describe::GisLayers(), gisLayers),
                SlotOf(describe::GisAttrs(), gisAttrs),
                SlotOf(describe::CadToGis(), cadToGis)} {}

    explicit Impl(const CComString& dir, OwnedDefinitions* defs = new OwnedDefinitions)
        : Impl(dir, defs, defs->layers, defs->entities, defs->entityAttrs, defs->layerEntities,
               defs->subjects, defs->commands, defs->checks, defs->logic, defs->gisLayers,
               defs->gisAttrs, defs->cadToGis) {}

    CComString PathOf(const FileDescription& file) const {
        // The process-wide standard follows the rule of its accessors at each load.
        if (!owned) return GetCfgFilePath(file.fileName);
        CComString dir = directory;
        while (dir.GetLength() > 1 && dir.str().back() == '/') dir = dir.Left(dir.GetLength() - 1);
        return dir + "/" + file.fileName;
    }

    Slot& SlotFor(const FileDescription& file) {
        for (Slot& s : slots)
            if (s.file == &file || std::strcmp(s.file->name, file.name) == 0) return s;
        return slots[0];  // every description is one of the eleven
    }

    // The accessors' rule: a loaded definition is recognised by its flag alone; a first load
    // happens once, under the lock, while other callers wait. It reads bytes in place of the
    // file when given.
    Slot& Loaded(Slot& s, ReadListener* listener = nullptr,
                 const std::string_view* bytes = nullptr) {
        if (s.isLoad(s.def)) return s;
        std::lock_guard<std::mutex> guard(lock);
        if (s.isLoad(s.def)) return s;
        core::ReadOutcome outcome;
        const CComString path = PathOf(*s.file);
        const int loaded = s.load(s.def, path, bytes, listener, &outcome);
        s.state.tried = true;
        s.state.loaded = loaded != 0;
        s.state.failure = outcome.failure;
        s.state.message = outcome.message;
        s.state.line = outcome.line;
        s.state.column = outcome.column;
        s.state.path = path;
        s.state.root = outcome.root;
        return s;
    }

    template <class Def>
    Def& Loaded(Def& def) {
        if (def.IsLoad()) return def;
        for (Slot& s : slots)
            if (s.def == &def) Loaded(s);
        return def;
    }

    CComString directory;
    std::unique_ptr<OwnedDefinitions> owned;
    CLayerDef& m_layers;
    CEntDef& m_entities;
    CEntAttrDef& m_entityAttrs;
    CLayerToEntDef& m_layerEntities;
    CCadSubjectDef& m_subjects;
    CCmdEntIdMapDef& m_commands;
    CCheckItemDef& m_checks;
    CEntLogicDef& m_logic;
    CGisLayerDef& m_gisLayers;
    CGisEntAttrDef& m_gisAttrs;
    CCADtoGISDef& m_cadToGis;
    Slot slots[11];
    mutable std::mutex lock;
};

}  // namespace cadxmlcfg
