#pragma once

#include <cadxmlcfg/core/Definition.h>

class CADXmlCfg;

/// The entity subjects, groups of member identifiers, read from "CADEntSubjectSet.xml".
class CCadSubjectDef {
  public:
    /// One subject and its members.
    class CadSubject {
      public:
        CComString ID;
        _StringVectorImpl<CComString> IDList;
    };

    /// 1 once a Load has read the file; a loaded object never changes.
    int IsLoad() const { return m_Data.IsLoad(); }
    /// Reads the subjects from the file at path (document element "CADEntSubjectSet.Root").
    int Load(CComString path);

    /// First subject whose ID equals id, letter case counting.
    int getSubject(const CComString& id, CadSubject& subject) const {
        return m_Data.CopyFound<ByID>(id, subject);
    }
    /// The distinct subject IDs in file order, letter case ignored.
    int getAllCadSubject(_StringVectorImpl<CComString>& ids) const {
        return m_Data.CopyListing<AllID>(ids);
    }

  private:
    friend class CADXmlCfg;
    friend struct cadxmlcfg::core::Access;
    using ByID = cadxmlcfg::core::Index<&CadSubject::ID>;
    using AllID = cadxmlcfg::core::Listing<&CadSubject::ID>;
    cadxmlcfg::core::Definition<CadSubject, ByID, AllID> m_Data;
};
