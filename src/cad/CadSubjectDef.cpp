#include <cadxmlcfg/cad/CadSubjectDef.h>

#include "cad/Data.h"

namespace {

void ReadMember(const CXMLElementPtr& e, CComString& id) {
    id = GetXmlValue(e, kAttribute, "ID", "");
}

void ReadSubject(const CXMLElementPtr& e, CCadSubjectDef::CadSubject& r) {
    r.ID = GetXmlValue(e, kAttribute, "ID", "");
    cadxmlcfg::core::ReadElements(e, r.IDList, ReadMember);
}

}  // namespace

int CCadSubjectDef::Load(CComString path) {
    return m_Data->def.Load(path, "CADEntSubjectSet.Root", ReadSubject);
}

CCadSubjectDef::CCadSubjectDef() = default;
CCadSubjectDef::CCadSubjectDef(const CCadSubjectDef& other) = default;
CCadSubjectDef& CCadSubjectDef::operator=(const CCadSubjectDef& other) = default;
CCadSubjectDef::~CCadSubjectDef() = default;

int CCadSubjectDef::IsLoad() const { return m_Data->def.IsLoad(); }

const std::vector<CCadSubjectDef::CadSubject>& CCadSubjectDef::Items() const {
    return m_Data->def.Items();
}

int CCadSubjectDef::getSubject(const CComString& id, CadSubject& subject) const {
    return m_Data->def.CopyFound<Data::ByID>(id, subject);
}

int CCadSubjectDef::getAllCadSubject(_StringVectorImpl<CComString>& ids) const {
    return m_Data->def.CopyListing<Data::AllID>(ids);
}
