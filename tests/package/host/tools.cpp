// A host that checks a standard and a drawing in its own process, judges an entity it makes up
// (no file), and exports the drawing, knowing only the installed package: the umbrella header,
// the tools library's headers and the two libraries.
#include <cadxmlcfg/cadxmlcfg.h>
#include <cadxmlcfg/tools/Checker.h>
#include <cadxmlcfg/tools/Drawing.h>

#include <cstdio>
#include <string>

namespace drawing = cadxmlcfg::tools::drawing;

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: tools_host CFG DRAWING OUT\n");
        return 2;
    }
    const std::string cfg = argv[1], sheet = argv[2], out = argv[3];
    cadxmlcfg::Standard standard{CComString(cfg)};

    cadxmlcfg::tools::CheckOptions checkOptions;
    checkOptions.cfgDir = cfg;
    const cadxmlcfg::tools::CheckReport checked =
        cadxmlcfg::tools::RunChecks(standard, checkOptions);
    std::printf("standard: %zu files, %zu findings, %s\n", checked.filesRead,
                checked.diagnostics.size(), checked.failed ? "failed" : "passed");

    drawing::FindingList findings;
    drawing::CheckOptions drawingOptions;
    drawingOptions.drawing = sheet;
    drawingOptions.findings = &findings;
    const drawing::DrawingReport report = drawing::CheckDrawing(standard, drawingOptions);
    if (!report.ran) {
        std::printf("drawing: %s\n", report.error.c_str());
        return 1;
    }
    std::printf("drawing: %zu entities, %zu coded, %zu clean, %zu findings\n",
                report.summary.entities, report.summary.coded, report.summary.clean,
                findings.items.size());

    // A triangulation station drawn in green on its red layer, with a grade the GIS field does
    // not know.
    drawing::JudgeOptions judgeOptions;
    judgeOptions.drawing = "made-up";
    drawing::EntityJudge judge(standard, judgeOptions);
    judge.SetLayers({{"控制点", 1, false, 0, "Continuous", 0}});
    drawing::EntityFacts station;
    station.handle = "1F";
    station.layer = "控制点";
    station.entityType = "INSERT";
    station.code = "110101";
    station.colour = 3;
    station.values = {{"DM", "北山"}, {"DJ", "五等"}};
    station.coordinates = {{505000, 3405000, 0}};
    const drawing::EntityVerdict verdict = judge.Judge(station);
    std::printf("entity: %s to %s%s\n", verdict.judged ? "judged" : "not judged",
                verdict.gisLayer.c_str(), verdict.exportable ? "" : " (refused)");
    for (const drawing::DrawingDiagnostic& d : verdict.findings)
        std::printf("entity: %s %s %s\n", d.rule.c_str(), d.handle.c_str(), d.file.c_str());

    drawing::ExportOptions exportOptions;
    exportOptions.drawing = sheet;
    exportOptions.output = out;
    const drawing::DrawingReport exported = drawing::ExportDrawing(standard, exportOptions);
    if (!exported.ran) {
        std::printf("export: %s\n", exported.error.c_str());
        return 1;
    }
    for (const drawing::GisLayerCount& layer : exported.gisLayers)
        std::printf("export: %s %zu\n", layer.name.c_str(), layer.exported);
    return 0;
}
