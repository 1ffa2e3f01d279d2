/*
 * Looks up a field's described values and tests a text or number against them.
 */
#include "tools/drawing/Values.h"

namespace cadxmlcfg::tools::drawing {

const cadxmlcfg::ValueDescription& ValuesOf(const char* file, const char* field) {
    static const cadxmlcfg::ValueDescription none{"", {}};
    const cadxmlcfg::FileDescription* d = cadxmlcfg::FindDescription(file);
    const cadxmlcfg::FieldDescription* f = d ? d->Field(field) : nullptr;
    // An unknown file or field, or one without values, gives the shared empty description, so
    // callers need no null check.
    return f && f->values ? *f->values : none;
}

bool FollowsOf(const cadxmlcfg::ValueDescription& values, const std::string& text,
               cadxmlcfg::ValueTerm::Follows whose) {
    const cadxmlcfg::ValueTerm* term = values.Term(text);
    return term && term->follows == whose;
}

bool PaletteColour(const cadxmlcfg::ValueDescription& values, long n) {
    // Both ends belong to the range; with min above max, no n passes.
    return values.min <= values.max && n >= values.min && n <= values.max;
}

}  // namespace cadxmlcfg::tools::drawing
