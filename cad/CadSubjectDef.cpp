/*
 * Supplies the element readers that Load hands to m_Data: ReadSubject takes a subject's own ID and
 * passes ReadMember on to gather its members.
 */
#include <cadxmlcfg/cad/CadSubjectDef.h>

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
    return m_Data.Load(path, "CADEntSubjectSet.Root", ReadSubject);
}
