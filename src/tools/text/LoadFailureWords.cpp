#include "tools/text/LoadFailureWords.h"

namespace cadxmlcfg::tools {

namespace {

using cadxmlcfg::LoadFailure;

constexpr const char* kReadable = "Make it a regular file that this user may read.";
constexpr const char* kCorrect = "Correct the XML at that place.";

const LoadFailureWords kWords[] = {
    {LoadFailure::None, "not loaded", "it was not loaded", "not-loaded", ""},
    {LoadFailure::Missing, "missing", "it is missing", "missing",
     "Put the file there, or give the directory that holds it with --cfg DIR."},
    {LoadFailure::NotRegularFile, "not a regular file", "it is not a regular file", "unreadable",
     kReadable},
    {LoadFailure::Unreadable, "unreadable", "it cannot be read", "unreadable", kReadable},
    {LoadFailure::NotWellFormed, "not well-formed", "it is not well-formed XML", "not-well-formed",
     kCorrect},
    // Said with the names: "is <A>, not <B>", "to <B>."
    {LoadFailure::WrongRoot, "wrong document element", "its document element is", "wrong-root",
     "Rename the document element to"},
    {LoadFailure::OverLimit, "over a limit", "it is over a limit the library sets on hostile files",
     "not-well-formed", kCorrect},
};

}  // namespace

const LoadFailureWords& WordsOf(LoadFailure failure) {
    for (const LoadFailureWords& words : kWords)
        if (words.failure == failure) return words;
    return kWords[0];
}

}  // namespace cadxmlcfg::tools
