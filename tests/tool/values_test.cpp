// What a value of the standard means to the tools is stated once, in the library's
// descriptions: no source of the tool, of the tools library or of the Python module keeps a
// list of DataType names, entity types or line types of its own, nor says what a colour number
// means.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <cadxmlcfg/core/Description.h>

#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using cadxmlcfg::ValueDescription;

bool IsNumber(const std::string& text) {
    return text.find_first_not_of("-0123456789") == std::string::npos;
}

// A word as a drawing program may spell it: "BYLAYER" and "by layer" are "bylayer".
std::string Folded(const std::string& text) {
    std::string out;
    for (const char c : text)
        if (c != ' ') out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

struct Vocabularies {
    // The words of each vocabulary as the descriptions spell them, by what a value is.
    std::map<std::string, std::set<std::string>> words;
    // The words that stand for another's value (ByLayer), folded: a meaning in themselves.
    std::set<std::string> following;
    // GDAL's own names of what it makes of a value ("Integer"), which the tools may name.
    std::set<std::string> gdal;
};

Vocabularies Read() {
    Vocabularies v;
    std::set<const ValueDescription*> seen;
    for (const cadxmlcfg::FileDescription* file : cadxmlcfg::Descriptions()) {
        for (const cadxmlcfg::LevelDescription* level :
             {file->record, file->record->nested, file->record->nestedWhenSwitched}) {
            if (!level) continue;
            for (const cadxmlcfg::FieldDescription& f : level->fields) {
                if (!f.values || !seen.insert(f.values).second) continue;
                for (const cadxmlcfg::ValueTerm& t : f.values->terms) {
                    std::istringstream names(std::string(t.gdal ? t.gdal : "") + " " +
                                             (t.gdalSubtype ? t.gdalSubtype : ""));
                    for (std::string name; names >> name;) v.gdal.insert(name);
                    if (IsNumber(t.value)) continue;
                    v.words[f.values->what].insert(t.value);
                    if (t.follows != cadxmlcfg::ValueTerm::Follows::Nothing)
                        v.following.insert(Folded(t.value));
                }
            }
        }
    }
    return v;
}

// The string literals of a source file, outside its comments.
std::vector<std::string> Literals(const fs::path& path, std::vector<std::string>& code) {
    std::ifstream in(path);
    const bool python = path.extension() == ".py";
    static const std::regex cLiteral(R"re("((?:[^"\\]|\\.)*)")re");
    static const std::regex pyLiteral(R"re("((?:[^"\\]|\\.)*)"|'((?:[^'\\]|\\.)*)')re");
    std::vector<std::string> literals;
    for (std::string line; std::getline(in, line);) {
        const std::size_t comment = line.find(python ? "#" : "//");
        if (comment != std::string::npos) line.erase(comment);
        code.push_back(line);
        const std::regex& pattern = python ? pyLiteral : cLiteral;
        for (auto it = std::sregex_iterator(line.begin(), line.end(), pattern);
             it != std::sregex_iterator(); ++it)
            literals.push_back((*it)[1].matched ? (*it)[1].str() : (*it)[2].str());
    }
    return literals;
}

std::vector<fs::path> Sources() {
    std::vector<fs::path> out;
    for (const char* root : {"tools", "src/tools", "python"}) {
        const fs::path dir = fs::path(testing_support::SourceDir()) / root;
        for (auto it = fs::recursive_directory_iterator(dir);
             it != fs::recursive_directory_iterator(); ++it) {
            if (it->is_directory() && it->path().filename() == "tests") {
                it.disable_recursion_pending();
                continue;
            }
            const std::string ext = it->path().extension().string();
            if (ext == ".cpp" || ext == ".h" || ext == ".py") out.push_back(it->path());
        }
    }
    return out;
}

// What a source says of values that only the descriptions may say: two words or more of one
// vocabulary (a list of its own), a word that stands for another's value, or a colour number
// compared with a number.
std::vector<std::string> Statements(const Vocabularies& v, const std::vector<std::string>& literals,
                                    const std::vector<std::string>& code) {
    std::vector<std::string> out;
    for (const auto& [what, words] : v.words) {
        std::set<std::string> named;
        for (const std::string& l : literals)
            if (words.count(l) && !v.gdal.count(l)) named.insert(l);
        if (named.size() >= 2) out.push_back(what + ": " + *named.begin() + ", " + *named.rbegin());
    }
    for (const std::string& l : literals)
        if (v.following.count(Folded(l))) out.push_back("what \"" + l + "\" means");
    static const std::regex colour(
        R"re(\b(ColorIndex|Color)\s*(==|!=|<=|>=|<|>)\s*-?[0-9]+|-?[0-9]+\s*(==|!=|<=|>=|<|>)\s*[\w.>-]*\b(ColorIndex|Color)\b|\bk?By(Layer|Block)\s*=\s*-?[0-9]+)re");
    for (const std::string& line : code)
        if (std::regex_search(line, colour)) out.push_back("a colour number's meaning: " + line);
    return out;
}

}  // namespace

TEST(Values, NoToolStatesWhatAValueMeansOutsideTheDescriptions) {
    const Vocabularies v = Read();
    ASSERT_GE(v.words.size(), 3u);
    const std::vector<fs::path> sources = Sources();
    ASSERT_GT(sources.size(), 20u);
    for (const fs::path& path : sources) {
        std::vector<std::string> code;
        const std::vector<std::string> literals = Literals(path, code);
        for (const std::string& s : Statements(v, literals, code))
            ADD_FAILURE() << path.lexically_relative(testing_support::SourceDir()).string()
                          << " states " << s << "; read it from the descriptions instead";
    }
}

TEST(Values, TheSourceTestSeesWhatItLooksFor) {
    const Vocabularies v = Read();
    const std::vector<std::string> none;
    const struct {
        std::vector<std::string> literals, code;
        bool found;
    } cases[] = {
        {{"Short", "Long"}, {}, true},         // a list of DataType names
        {{"LWPOLYLINE", "INSERT"}, {}, true},  // of entity types
        {{"CONTINUOUS", "DASHED"}, {}, true},  // of line types
        {{"ByLayer"}, {}, true},               // a word that stands for another's
        {{"BYLAYER"}, {}, true},               // in a DXF's spelling
        {{"by block"}, {}, true},
        {{}, {"if (e.ColorIndex == 256) return;"}, true},
        {{}, {"if (x >= 1 && layer->Color <= 255)"}, true},
        {{}, {"constexpr long kByLayer = 256;"}, true},
        {{"Integer", "Real", "Int16"}, {}, false},  // GDAL's names of what it makes of them
        {{"INSERT"}, {}, false},                    // one entity type is no list
        {{"int", "float", "text"}, {"colour = 3;"}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(!Statements(v, c.literals, c.code).empty(), c.found)
            << (c.literals.empty() ? c.code.front() : c.literals.front());
}
