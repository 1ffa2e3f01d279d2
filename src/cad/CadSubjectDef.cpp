/*
 * Describes the subject file as two levels, a subject and the members in its IDList, and answers
 * the getters from the records loaded by that description. Each getter only passes a position kept
 * in Data to the Definition, which does the search.
 */
#include <cadxmlcfg/cad/CadSubjectDef.h>

#include "cad/CadDefData.h"
#include "core/DescriptionLines.h"

const cadxmlcfg::FileDescription& cadxmlcfg::describe::Subjects() {
    using namespace cadxmlcfg::core;
    using S = CCadSubjectDef::CadSubject;
    constexpr Form At = Form::Attribute;
    // A member has no record type of its own: it is a plain CComString, filled from its ID
    // attribute. It is declared before subject, which keeps its address.
    static const LevelDescription member = Level<CComString>("member", {Itself("ID", At)});
    static const LevelDescription subject =
        Nesting<&S::IDList>("subject", {Text<&S::ID>("ID", At)}, "IDList", &member);
    // Static like the levels it points to, so the returned reference and those pointers stay valid
    // after the call.
    static const FileDescription file{
        "subjects",
        "CADEntSubjectSet.xml",
        "CADEntSubjectSet.Root",
        ClassName<CCadSubjectDef>(),
        "Subjects",
        FileDescription::Switch::None,
        &subject,
        {FindOne("getSubject", "ID", Compare::Exact), Listing("getAllCadSubject", "ID")},
        {{true, "ID", "entities", false, "Code", Compare::Exact, nullptr, "getEntItemByCode",
          "the CAD application finds no entity for {}"}},
        {{false, "ID"}, {true, "ID"}}};
    return file;
}

// Defaulted here rather than in the class, since Data is a complete type only once CadDefData.h is
// included.
CCadSubjectDef::CCadSubjectDef() = default;
CCadSubjectDef::CCadSubjectDef(const CCadSubjectDef& other) = default;
CCadSubjectDef& CCadSubjectDef::operator=(const CCadSubjectDef& other) = default;
CCadSubjectDef::~CCadSubjectDef() = default;

int CCadSubjectDef::IsLoad() const { return m_Data->def.IsLoad(); }
int CCadSubjectDef::Load(CComString path) { return m_Data->def.Load(path); }
const std::vector<CCadSubjectDef::CadSubject>& CCadSubjectDef::Items() const {
    return m_Data->def.Items();
}

int CCadSubjectDef::getSubject(const CComString& id, CadSubject& subject) const {
    return m_Data->def.CopyFound(m_Data->byId, id, subject);
}

int CCadSubjectDef::getAllCadSubject(_StringVectorImpl<CComString>& ids) const {
    return m_Data->def.CopyListing(m_Data->allId, ids);
}
