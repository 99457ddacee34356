#!/usr/bin/env python3
"""Runs the benchmarks that have a library yardstick beside them and prints
each row with its yardstick and the ratio, all from one run of each bench
program (medians of REPETITIONS repetitions, CPU time, so that a machine
loaded by other work distorts the ratio less than the wall time).

Usage: bench/yardsticks.py BUILD_DIR [REPETITIONS]
The yardstick rows need OpenCV and Eigen (scripts/setup installs them).
"""
import json
import subprocess
import sys

# (bench program, what, benchmark, yardstick benchmark, goal for the ratio)
ROWS = [
    ("bench_search", "silhouette count of the frame", "BM_SilhouetteCountOfTheFrame",
     "BM_OpenCvThresholdCount", 3.0),
    ("bench_search", "silhouette count against OpenCV labelling", "BM_SilhouetteCountOfTheFrame",
     "BM_OpenCvThresholdLabels", None),
    ("bench_autotools", "circle tool on a grabbed frame", "BM_CircleToolOnFrame",
     "BM_OpenCvCannyContoursOnFrame", 1.0),
    ("bench_autotools", "trimmed circle fit, 1000 points", "BM_TrimmedCircleFit/1000",
     "BM_EigenGaussNewtonCircleFit/1000", 5.0),
    ("bench_fits_axis", "cylinder fit, 119 points", "BM_FitCylinderScattered/119",
     "BM_EigenLevenbergMarquardt/119/0", 2.0),
    ("bench_fits_axis", "cone fit, 119 points", "BM_FitConeScattered/119",
     "BM_EigenLevenbergMarquardt/119/1", 2.0),
    ("bench_focus", "focus value, 160 x 120", "BM_FocusValue/160/120",
     "BM_OpenCvLaplacianVariance/160/120", 2.0),
    ("bench_focus", "focus value, 640 x 480", "BM_FocusValue/640/480",
     "BM_OpenCvLaplacianVariance/640/480", 2.0),
    ("bench_focus", "focus-area analysis, 100 x 100", "BM_FocusAreaAnalysis",
     "BM_OpenCvEdgeGroupsAndLine", 3.0),
    ("bench_view3d", "3-D render, 500 elements, fresh lists", "BM_Render500",
     "BM_PlainProjection500", 1.5),
    ("bench_view3d", "3-D render, 500 elements, kept lists", "BM_Render500IntoKeptLists",
     "BM_PlainProjection500", 1.5),
    ("bench_view3d", "3-D picture painted, 500 elements", "BM_PaintPicture500",
     "BM_QPainterLoop500", 1.5),
    ("bench_result_document", "adding 10^4 result blocks against 10^3", "BM_AddBlocks/10000",
     "BM_AddBlocks/1000", 20.0),
    ("bench_result_document", "adding 10^4 result blocks", "BM_AddBlocks/10000",
     "BM_VectorAppendJoin/10000", None),
    ("bench_result_document", "saving 10^4 result blocks", "BM_SaveBlocks/10000",
     "BM_VectorAppendJoin/10000", None),
    ("bench_result_document", "opening 10^4 result blocks", "BM_OpenBlocks/10000",
     "BM_VectorAppendJoin/10000", None),
    ("bench_result_document", "10^4 curve points", "BM_AppendCurvePoints/10000",
     "BM_SqliteOneTransaction/10000", 20.0),
]


def medians(program, names, repetitions):
    pattern = "^(" + "|".join(names) + ")$"
    out = subprocess.run(
        [program, f"--benchmark_filter={pattern}", f"--benchmark_repetitions={repetitions}",
         "--benchmark_report_aggregates_only=true", "--benchmark_format=json"],
        check=True, capture_output=True, text=True).stdout
    found = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("aggregate_name") == "median":
            unit = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]
            found[b["run_name"]] = b["cpu_time"] * unit
    return found


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    build, repetitions = sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else 5
    by_program = {}
    for program, _, name, yard, _ in ROWS:
        by_program.setdefault(program, set()).update({name, yard})
    times = {}
    for program, names in by_program.items():
        times.update(medians(f"{build}/bench/{program}", sorted(names), repetitions))
    print(f"{'what':44} {'ms':>9} {'yardstick':34} {'ms':>9} {'ratio':>7}  goal")
    for _, what, name, yard, goal in ROWS:
        t, y = times.get(name), times.get(yard)
        if t is None or y is None:
            print(f"{what:44} {'-' if t is None else f'{t:9.4f}'} {yard:34} (not built)")
            continue
        ratio = t / y
        verdict = "" if goal is None else f"<= {goal:g} {'met' if ratio <= goal else 'NOT met'}"
        print(f"{what:44} {t:9.4f} {yard:34} {y:9.4f} {ratio:7.2f}  {verdict}")


if __name__ == "__main__":
    main()
