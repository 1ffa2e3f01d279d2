// cadcfg: shows what the cadxmlcfg library reads from a drawing standard, runs its queries and
// checks the standard for the mistakes that make a lookup answer nothing.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include <cadxmlcfg/facade/Standard.h>

#include <cadxmlcfg/tools/LanguageServer.h>
#include <cadxmlcfg/tools/Report.h>
#include "cadcfg/Commands.h"
#include "cadcfg/DrawingCommands.h"
#include "cadcfg/HelpFormat.h"
#include "cadcfg/PageCommand.h"

namespace {

using cadcfg::Context;
using cadcfg::Format;

// Errors found before the options are read still honour --format json, so the format is looked
// up in the raw arguments too.
Format FormatInArguments(int argc, char** argv) {
    // Text also stands for markdown and for any value not matched below; rejecting a wrong value
    // is left to the parser.
    Format format = Format::Text;
    for (int i = 1; i < argc; ++i) {
        std::string value;
        // Both spellings are recognised, "--format json" and "--format=json". The bound on i keeps
        // a trailing --format from building a string from the null pointer that ends argv. A bare
        // -- ends the scan, because what follows it are plain arguments, such as those of a query.
        if (std::strcmp(argv[i], "--format") == 0 && i + 1 < argc)
            value = argv[i + 1];
        else if (std::strncmp(argv[i], "--format=", 9) == 0)
            value = argv[i] + 9;
        else if (std::strcmp(argv[i], "--") == 0)
            break;
        // An error is one document whichever JSON form was asked for, so jsonl counts as json
        // here.
        if (value == "json" || value == "jsonl") format = Format::Json;
        if (value == "sarif") format = Format::Sarif;
    }
    return format;
}

// Declares the options, parses the arguments, refuses a format the chosen command cannot write,
// then runs that command and returns its exit code. The parser keeps references to the local
// variables and fills them during parse, so they have to be declared before it and stay in scope,
// and their values mean nothing until parse has returned.
int Run(int argc, char** argv) {
    CLI::App app{
        "cadcfg shows what the cadxmlcfg library reads from the eleven definition files of a "
        "drawing standard, runs any query of CADXmlCfg, and checks the standard.",
        "cadcfg"};
    // Lets a subcommand pass options it does not know up to the app, so `cadcfg check --format
    // json` works as well as `cadcfg --format json check`. Subcommands inherit the setting when
    // they are added, so it has to come before them.
    app.fallthrough();
    // Exactly one command is parsed. The dispatch at the end relies on this: once the other
    // commands are ruled out, check is what remains.
    app.require_subcommand(1);
    app.set_version_flag("--version", std::string("cadcfg ") + CADCFG_VERSION);
    // Before the subcommands, which take the formatter of the app they are added to.
    app.formatter(cadcfg::HelpFormatter(cadcfg::OutputWidth()));

    // The initial "text" stays in place when --format is not given.
    std::string cfg, format = "text";
    app.add_option("--cfg", cfg,
                   "Directory of the definition files. Without it: $CADXMLCFG_DIR when set, "
                   "else the cfg directory beside libcadxmlcfg.so")
        ->type_name("DIR");
    // The membership check makes a misspelt format a parse error, so the mapping after parse sees
    // only these five values.
    app.add_option("--format", format,
                   "text (default), json (one JSON document on standard output), jsonl "
                   "(drawing check and export only: a JSON object a drawing, one a line), "
                   "sarif (check and drawing check only) or markdown (describe only)")
        ->type_name("FORMAT")
        ->check(CLI::IsMember({"text", "json", "jsonl", "sarif", "markdown"}));

    // Shared by list, show and dump, which works because only one of them can be parsed in a run.
    std::string definition, key, queryName;
    std::vector<std::string> queryArgs, ignored;
    bool listRules = false;

    CLI::App* status = app.add_subcommand(
        "status",
        "One line per definition file: its name, path, state (loaded, missing, not well-formed "
        "with line, column and reason, or the wrong document element) and number of records. "
        "Exit 1 when a file did not load.");
    CLI::App* list =
        app.add_subcommand("list", "The identifiers the definition's listing returns.");
    // A required option of a subcommand is enforced only when that subcommand is used, so DEF does
    // not get in the way of the other commands.
    list->add_option("DEF", definition, "The definition")->required();
    list->footer(cadcfg::DefinitionHelp());
    CLI::App* show = app.add_subcommand(
        "show",
        "The record the definition's find-one getter returns for KEY, every field and nested "
        "list. Exit 1 when there is none.");
    show->add_option("DEF", definition, "The definition")->required();
    show->add_option("KEY", key, "The key, compared as the getter compares it")->required();
    show->footer(cadcfg::DefinitionHelp() + cadcfg::KeyHelp());
    CLI::App* dump = app.add_subcommand(
        "dump",
        "Every record of the definition in file order (as JSON: an array of objects keyed by "
        "the record's field names).");
    dump->add_option("DEF", definition, "The definition")->required();
    dump->footer(cadcfg::DefinitionHelp());
    CLI::App* query = app.add_subcommand(
        "query",
        "Runs a query of the standard (those of CADXmlCfg) by its own name and prints its "
        "out-parameters, e.g. "
        "`cadcfg query getEntityLayerByCode 110101`.");
    query->add_option("NAME", queryName, "The query's name")->required();
    query->add_option("ARGS", queryArgs, "Its arguments (put -- before one that begins with -)");
    query->footer(cadcfg::QueryHelp());
    CLI::App* check = app.add_subcommand(
        "check",
        "Validates the standard and prints FILE:LINE[:COLUMN]: SEVERITY: MESSAGE [RULE] lines, "
        "then a summary (--format json: {findings, summary}; --format sarif: SARIF 2.1.0). "
        "Exit 0 without errors, 1 with errors, 2 when it could not run.");
    // Collected as a list and turned into a set for the checker, so naming a rule twice has no
    // further effect.
    check->add_option("--ignore", ignored, "Drop the findings of this rule (repeatable)")
        ->type_name("RULE");
    // Answered before any standard is opened, so the rules can be listed without a readable one.
    check->add_flag("--list-rules", listRules, "List the rules with their ids");
    bool strict = false;
    check->add_flag("--strict", strict, "Warnings fail the check too (exit 1), as errors do");
    std::string describedFile, newDir, olderDir, newerDir;
    CLI::App* describe = app.add_subcommand(
        "describe",
        "The format of each definition file, from the library's own description of it: its "
        "document element, what the IsAttr switch selects, the record and nested elements, and "
        "each key with its form, type, default, links and the lookups that key on it "
        "(--format json: one document; --format markdown: docs/format.md).");
    describe->add_option("FILE", describedFile, "One definition only (all eleven without it)");
    describe->footer(cadcfg::DefinitionHelp());
    CLI::App* create = app.add_subcommand(
        "new",
        "Writes a new standard to start from into DIR (made when missing): the eleven files, "
        "each with a comment on what it holds and two example records whose links find their "
        "records. Writes nothing, exit 2, when DIR holds any of the eleven files.");
    create->add_option("DIR", newDir, "The directory of the new standard")->required();
    CLI::App* diff = app.add_subcommand(
        "diff",
        "Compares two versions of a standard file by file: the records added, removed and "
        "changed (matched by each file's key) and the answers of the queries that change. Exit "
        "0 when they are equal, 1 when they differ, 2 when the comparison could not run.");
    diff->add_option("OLD", olderDir, "The directory of the older version")->required();
    diff->add_option("NEW", newerDir, "The directory of the newer version")->required();
    // Adds its commands to the app and is asked after parse which of them was chosen, so it has to
    // live as long as the app is in use.
    cadcfg::DrawingCommands drawings(app);
    // Adds itself to the group that drawings made, so it is constructed second.
    cadcfg::PageCommand page(drawings.Group());
    // The options below write straight into its fields; a field whose option is not given keeps
    // the default of ReportOptions.
    cadxmlcfg::tools::report::ReportOptions reportOptions;
    CLI::App* report = app.add_subcommand(
        "report",
        "Writes the whole standard as one HTML page to read in a browser or print: each file's "
        "state, the layers with their colours and line types, the entity codes and what they "
        "link to, the fields of each GIS layer, and the checker's findings at their records.");
    report
        ->add_option("-o,--output", reportOptions.output,
                     "The page to write (report.html); an existing FILE only when it is an "
                     "earlier page of cadcfg report")
        ->type_name("FILE");
    report->add_flag("--overwrite", reportOptions.overwrite,
                     "Write over an existing FILE that is no earlier page (never over a file "
                     "named as a file of the standard)");
    report->add_option("--diff", reportOptions.older, "Marks what changed since standard OLD")
        ->type_name("OLD");
    report->add_flag("--no-check", reportOptions.skipChecks,
                     "Leaves the checker's findings out (quicker on a large standard)");

    CLI::App* lsp = app.add_subcommand(
        "lsp",
        "A language server for editors (the Language Server Protocol on standard input and "
        "output): the checker's findings as diagnostics while the files are edited, saved or "
        "not, with hover, go to definition, references, completion, symbols and quick fixes. "
        "Each folder holding any of the eleven files is a standard; --cfg is not read. Exit 0 "
        "after the editor's shutdown, 1 otherwise.");

    app.footer(cadcfg::DefinitionsFooter());

    Context context;
    // A provisional format from the raw arguments, since parse can fail before it has filled the
    // format variable.
    context.format = FormatInArguments(argc, argv);
    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& e) {
        // Help and version requests arrive as Success, which derives from ParseError, so this
        // handler has to come first or they would be reported as usage errors. The exit call
        // prints the text and gives the exit code.
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        // Lists the subcommands parsed before the error. With `cadcfg show` and no DEF, the hint
        // names both `cadcfg --help` and `cadcfg show --help`; with no command recognised it names
        // only the first.
        const auto parsed = app.get_subcommands();
        const std::string help = parsed.empty() ? "`cadcfg --help` shows"
                                                : "`cadcfg --help` and `cadcfg " +
                                                      parsed.front()->get_name() + " --help` show";
        return cadcfg::Fail(context, cadcfg::kUsage,
                            std::string(e.what()) + ". " + help + " the usage.");
    }

    // The parsed value replaces the provisional one. Both json and jsonl become Format::Json, so
    // later code that has to tell them apart looks at the string.
    context.format = format == "json" || format == "jsonl" ? Format::Json
                     : format == "sarif"                   ? Format::Sarif
                     : format == "markdown"                ? Format::Markdown
                                                           : Format::Text;
    // The three format checks run before any command, so a refused format leaves nothing opened or
    // written. The format is set back to text first because the refused one cannot carry the
    // message.
    if (context.format == Format::Markdown && !describe->parsed()) {
        context.format = Format::Text;
        return cadcfg::Fail(context, cadcfg::kUsage,
                            "--format markdown is for `cadcfg describe` only; use text or json "
                            "here.");
    }
    if (context.format == Format::Sarif && !check->parsed() && !drawings.TakesSarif()) {
        context.format = Format::Text;  // no SARIF log for a command that writes none
        return cadcfg::Fail(context, cadcfg::kUsage,
                            "--format sarif is for `cadcfg check` and `cadcfg drawing check` "
                            "only; use text or json here.");
    }
    // Tests the string, as context.format is already Json for both JSON forms.
    if (format == "jsonl" && !drawings.TakesJsonLines()) {
        context.format = Format::Text;  // no lines of JSON from a command that writes none
        return cadcfg::Fail(context, cadcfg::kUsage,
                            "--format jsonl is for `cadcfg drawing check` and `cadcfg export` "
                            "only; use text or json here.");
    }
    // The commands that read no standard of --cfg.
    if (lsp->parsed()) return cadxmlcfg::tools::ServeLanguageServer(STDIN_FILENO, STDOUT_FILENO);
    if (describe->parsed()) return cadcfg::DescribeCommand(context, describedFile);
    if (create->parsed()) return cadcfg::NewCommand(context, newDir);
    // Reads the two directories it is given, so it runs before the standard of --cfg is opened.
    if (diff->parsed()) return cadcfg::DiffCommand(context, olderDir, newerDir);
    // Needs no standard either; the empty set stands for no ignored rules.
    if (check->parsed() && listRules) return cadcfg::CheckCommand(context, {}, true);
    // The standard of that directory, else the library's own (its rule decides where it reads).
    std::unique_ptr<cadxmlcfg::Standard> own;
    // Counting the option tells a --cfg that was given from one left out, which an empty string
    // could not; a null pointer leaves the choice of directory to the library. A nonzero result
    // ends the run as its exit code. own is declared in this scope so that a standard it holds
    // outlives the command reading it.
    if (const int exit = cadcfg::OpenStandard(context, app.count("--cfg") ? &cfg : nullptr, own))
        return exit;

    // From here on the commands work on the standard opened above.
    if (status->parsed()) return cadcfg::StatusCommand(context);
    if (list->parsed()) return cadcfg::ListCommand(context, definition);
    if (show->parsed()) return cadcfg::ShowCommand(context, definition, key);
    if (dump->parsed()) return cadcfg::DumpCommand(context, definition);
    if (query->parsed()) return cadcfg::QueryCommand(context, queryName, queryArgs);
    // Asked before drawings, because the page command sits inside the drawing group and would
    // otherwise be taken for one of the group's own commands.
    if (page.Parsed()) return page.Run(*context.standard);
    // Passes the format string along, since the context no longer tells jsonl from json.
    if (drawings.Parsed()) return drawings.Run(*context.standard, format);
    if (report->parsed()) return cadcfg::ReportCommand(context, reportOptions);
    // Only check is left. listRules is false by now, as the listing returned earlier, and strict
    // matters on this path alone.
    return cadcfg::CheckCommand(context, std::set<std::string>(ignored.begin(), ignored.end()),
                                listRules, strict);
}

}  // namespace

// Stops exceptions that Run does not handle itself, including those thrown while the options are
// being declared, so the program ends with a message and an exit code instead of being terminated.
int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cadcfg: stopped: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "cadcfg: stopped by an unknown error\n");
    }
    // Reached only after one of the handlers above; an unexpected stop shares its exit code with a
    // usage error.
    return cadcfg::kUsage;
}
