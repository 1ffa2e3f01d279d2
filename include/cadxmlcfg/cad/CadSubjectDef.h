#pragma once

#include <vector>

#include <cadxmlcfg/core/Export.h>
#include <cadxmlcfg/core/Held.h>
#include <cadxmlcfg/foundation/StringVector.h>

namespace cadxmlcfg {
class Standard;
}

/// The entity subjects, groups of member identifiers, read from "CADEntSubjectSet.xml".
class CADXMLCFG_API CCadSubjectDef {
  public:
    /// One subject and its members.
    class CadSubject {
      public:
        CComString ID;
        _StringVectorImpl<CComString> IDList;
    };

    CCadSubjectDef();
    CCadSubjectDef(const CCadSubjectDef& other);
    CCadSubjectDef& operator=(const CCadSubjectDef& other);
    ~CCadSubjectDef();

    /// The records in file order, as read; empty until loaded.
    const std::vector<CadSubject>& Items() const;

    /// 1 once a Load has read the file; a loaded object never changes.
    int IsLoad() const;
    /// Reads the subjects from the file at path (document element "CADEntSubjectSet.Root").
    int Load(CComString path);

    /// First subject whose ID equals id, letter case counting.
    int getSubject(const CComString& id, CadSubject& subject) const;
    /// The distinct subject IDs in file order, letter case ignored.
    int getAllCadSubject(_StringVectorImpl<CComString>& ids) const;

  private:
    friend class cadxmlcfg::Standard;
    struct Data;
    cadxmlcfg::Held<Data> m_Data;
};
