// What the descriptions say a field's values mean: a word in any letter case and with blanks
// around it, a number by its value, a number of a range, and what any other value means.
#include <gtest/gtest.h>

#include <string>

#include <cadxmlcfg/core/Description.h>

namespace {

// Looks up the values of one field for the tests below. Both names must belong to a described
// field that has values, since the result is a reference and cannot stand for "none".
const cadxmlcfg::ValueDescription& ValuesOf(const char* file, const char* field) {
    const cadxmlcfg::FileDescription* d = cadxmlcfg::FindDescription(file);
    EXPECT_NE(d, nullptr) << file;
    const cadxmlcfg::FieldDescription* f = d->Field(field);
    EXPECT_TRUE(f && f->values) << file << " " << field;
    return *f->values;
}

// Each row checks two things apart: whether the text is one of the known values, and what Meaning
// says of it, which has words for unknown values too. Numbers go by value, so "+0256" equals
// "256", and blanks around a word do not count. The same number may differ by field: 256 is known
// as an entity's ColorIndex but not as a layer's Color.
TEST(ValueDescription, KnowsItsWordsNumbersAndRangeAndSaysWhatEachMeans) {
    const struct {
        const char* file;
        const char* field;
        const char* text;
        bool known;
        const char* meaning;  // a part of what it means
    } cases[] = {
        {"gis-attrs", "DataType", "Long", true, "32 bits"},
        {"gis-attrs", "DataType", " integer ", true, "32 bits"},
        {"gis-attrs", "DataType", "Interger", false, "as text"},
        {"entities", "EntType", "lwpolyline", true, "polyline"},
        {"entities", "EntType", "LWPOLYLINE,HATCH", false, "wrong type"},
        {"entities", "ColorIndex", "256", true, "ByLayer"},
        {"entities", "ColorIndex", "+0256", true, "ByLayer"},
        {"entities", "ColorIndex", "0", true, "ByBlock"},
        {"entities", "ColorIndex", "12", true, "colour 12 of the AutoCAD palette"},
        {"layers", "Color", "255", true, "colour 255"},
        {"layers", "Color", "256", false, "does not judge"},
        {"layers", "Color", "300", false, "does not judge"},
        {"layers", "LineWidth", "13", true, "0.13 mm"},
        {"layers", "LineWidth", "17", false, "nearest"},
        {"layers", "LineType", "dashed", true, "dashes"},
        {"layers", "LineType", "MYDASH", false, "drawing's own"},  // open: in use and no fault
        {"gis-layers", "LayerType", "3", true, "polygons"},
        {"gis-layers", "LayerType", "9", false, "any geometry"},
    };
    for (const auto& c : cases) {
        const cadxmlcfg::ValueDescription& values = ValuesOf(c.file, c.field);
        EXPECT_EQ(values.Knows(c.text), c.known) << c.field << " " << c.text;
        // Only a part of the sentence is looked for, so its wording can change around that part. A
        // line width counts hundredths of a millimetre: "13" has to mention 0.13 mm.
        EXPECT_NE(values.Meaning(c.text).find(c.meaning), std::string::npos)
            << c.field << " " << c.text << ": " << values.Meaning(c.text);
    }
    // An open field accepts values beyond its own terms, as the MYDASH row shows; DataType is not
    // open.
    EXPECT_TRUE(ValuesOf("layers", "LineType").open);
    EXPECT_FALSE(ValuesOf("gis-attrs", "DataType").open);
    // Whose value a term takes instead of its own, and what GDAL makes of a field type.
    using Follows = cadxmlcfg::ValueTerm::Follows;
    EXPECT_EQ(ValuesOf("entities", "ColorIndex").Term("-1")->follows, Follows::Layer);
    EXPECT_EQ(ValuesOf("entities", "LineType").Term("BYBLOCK")->follows, Follows::Block);
    // GDAL has no 16-bit field type of its own; it writes such a field as Integer with the subtype
    // Int16, so both names are needed.
    const cadxmlcfg::ValueTerm* shortType = ValuesOf("gis-attrs", "DataType").Term("Short");
    EXPECT_STREQ(shortType->gdal, "Integer");
    EXPECT_STREQ(shortType->gdalSubtype, "Int16");
}

TEST(ValueDescription, TheRulesOfARecordNameItsOwnFields) {
    for (const cadxmlcfg::FileDescription* file : cadxmlcfg::Descriptions())
        for (const cadxmlcfg::LevelDescription* level :
             {file->record, file->record->nested, file->record->nestedWhenSwitched}) {
            // A file may have no nested records, or no second layout for them, and then holds null
            // in that place.
            if (!level) continue;
            for (const cadxmlcfg::RecordRuleDescription& rule : level->rules) {
                // A rule of the kind AtMostOne speaks of the records nested in this one, so its
                // fields are looked up one level down; a rule of another kind names fields of the
                // level that carries it.
                const cadxmlcfg::LevelDescription* holder =
                    rule.kind == cadxmlcfg::RecordRuleDescription::Kind::AtMostOne ? level->nested
                                                                                   : level;
                // An AtMostOne rule on a level without nested records would have no fields to
                // name, so it fails here before holder is used.
                ASSERT_NE(holder, nullptr) << rule.statement;
                for (const char* field : rule.fields)
                    EXPECT_NE(holder->Field(field), nullptr) << file->name << ": " << field;
            }
        }
}

}  // namespace
