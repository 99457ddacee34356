#!/usr/bin/env python3
"""Runs the benchmarks that have a yardstick beside them and prints each row
with its yardstick, the ratio, and the check that both computed the same
result, all from one run of each bench program (medians of REPETITIONS
repetitions, CPU time, so that a machine loaded by other work distorts the
ratio less than the wall time).

Both benchmarks of a pair do the same work on the same input and report what
they computed as the counter "result" (a count, a radius, an angle, the bytes
of the lines ...; a row may name another counter); a row's ratio counts only
when the two results agree within the row's tolerance, and the check is
printed beside the ratio.

Usage: bench/yardsticks.py BUILD_DIR [REPETITIONS]
Most yardstick rows need OpenCV and Eigen (scripts/setup installs them).
"""
import json
import os
import subprocess
import sys

# (bench program, what, benchmark, yardstick benchmark, goal for the ratio,
#  largest difference of the two results that still agrees[, the counter
#  compared when it is not "result"])
ROWS = [
    ("bench_search", "silhouette: mask, threshold, labels, largest", "BM_SilhouetteCountOfTheFrame",
     "BM_OpenCvMaskedLabelsLargest", 3.0, 0),
    ("bench_autotools", "circle tool on a grabbed frame", "BM_CircleToolOnFrame",
     "BM_OpenCvCircleInAnnulusOnFrame", 1.0, 0.5),
    ("bench_autotools", "trimmed circle fit, 1000 points", "BM_TrimmedCircleFit/1000",
     "BM_EigenGaussNewtonCircleFit/1000", 5.0, 0.001),
    # Both sides from the raw points, the start found inside the timed loop:
    # the project's fit searches for the shape (several starts, each refined,
    # the best kept and judged); the yardstick takes one plain start (the
    # centroid and principal axis of the points, the mean distance from it as
    # the radius, for the cone the line fitted to distance against height
    # along it) and refines it by Eigen's Levenberg-Marquardt. The result:
    # the radius, the half angle in degrees.
    ("bench_fits_axis", "cylinder fit, 119 points", "BM_FitCylinderScattered/119",
     "BM_EigenLevenbergMarquardt/119/0", 2.0, 0.002),
    ("bench_fits_axis", "cone fit, 119 points", "BM_FitConeScattered/119",
     "BM_EigenLevenbergMarquardt/119/1", 2.0, 0.01),
    # The mean Roberts-cross gradient; the project sums in single precision.
    ("bench_focus", "focus value, 160 x 120", "BM_FocusValue/160/120",
     "BM_OpenCvRobertsFocusValue/160/120", 2.0, 0.001),
    ("bench_focus", "focus value, 640 x 480", "BM_FocusValue/640/480",
     "BM_OpenCvRobertsFocusValue/640/480", 2.0, 0.001),
    # The number of large edge groups of the window.
    ("bench_focus", "focus-area analysis, 100 x 100", "BM_FocusAreaAnalysis",
     "BM_OpenCvEdgeGroupsAndLine", 3.0, 0),
    # The render's lines: the elements' segments and the axis symbol's few.
    ("bench_view3d", "3-D render, 500 elements, fresh lists", "BM_Render500",
     "BM_PlainProjection500", 1.5, 20),
    ("bench_view3d", "3-D render, 500 elements, kept lists", "BM_Render500IntoKeptLists",
     "BM_PlainProjection500", 1.5, 20),
    ("bench_view3d", "3-D picture painted, 500 elements", "BM_PaintPicture500",
     "BM_QPainterLoop500", 1.5, 0),
    # The result: segments drawn per element, over circles (40) and
    # cylinders (83) by turns; runs of different lengths end on either.
    ("bench_view3d", "element added, 100 shown", "BM_AddElementLive/100",
     "BM_QPainterElementLines/100", None, 0.05),
    ("bench_view3d", "element added, 1900 shown", "BM_AddElementLive/1900",
     "BM_QPainterElementLines/1900", None, 0.05),
    # Growth: the same work with 1900 elements shown against 100 shown.
    ("bench_view3d", "element added, 1900 against 100 shown", "BM_AddElementLive/1900",
     "BM_AddElementLive/100", 3.0, 0.05),
    ("bench_view3d", "element added, 1000 against 100 shown", "BM_AddElementLive/1000",
     "BM_AddElementLive/100", 3.0, 0.05),
    # Growth: the same lines per block in ten times the blocks.
    ("bench_result_document", "adding 10^4 result blocks against 10^3", "BM_AddBlocks/10000",
     "BM_AddBlocks/1000", 20.0, 0, "lines_per_block"),
    # The result: the bytes of the text lines the document, the saved file
    # or the joined text holds, each line with its CR LF.
    ("bench_result_document", "adding 10^4 result blocks", "BM_AddBlocks/10000",
     "BM_VectorAppendJoin/10000", None, 0),
    ("bench_result_document", "saving 10^4 result blocks", "BM_SaveBlocks/10000",
     "BM_VectorAppendJoin/10000", None, 0),
    ("bench_result_document", "opening 10^4 result blocks", "BM_OpenBlocks/10000",
     "BM_VectorAppendJoin/10000", None, 0),
    # Growth in the result window: a result file of ten times the blocks
    # opened (outline and text) and saved again.
    ("bench_result_document", "opening 4000 blocks in the window against 400",
     "BM_WindowOpen/4000", "BM_WindowOpen/400", 15.0, 0, "nodes_per_block"),
    ("bench_result_document", "saving 4000 blocks in the window against 400",
     "BM_WindowSave/4000", "BM_WindowSave/400", 15.0, 0, "lines_per_block"),
    # The result: the rows the table holds.
    ("bench_result_document", "10^4 curve points", "BM_AppendCurvePoints/10000",
     "BM_SqliteOneTransaction/10000", 20.0, 0),
    # Growth: the DXF view over four times the entities of the same mix (a
    # quarter of them points). The result: the vertices per entity.
    ("bench_dxf_view", "DXF view opened, 10000 against 2500 entities", "BM_OpenDrawing/10000",
     "BM_OpenDrawing/2500", 6.0, 0),
    ("bench_dxf_view", "DXF view pan step, 10000 against 2500 entities", "BM_PanStep/10000",
     "BM_PanStep/2500", 6.0, 0),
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
            found[b["run_name"]] = (b["cpu_time"] * unit, b)
    return found


def check(a, b, tolerance):
    """The agreement of two results, as printed beside the ratio."""
    if a is None or b is None:
        return "result missing", False
    diff = abs(a - b)
    if diff <= tolerance:
        return f"agree ({a:.6g} / {b:.6g})", True
    return f"DISAGREE ({a:.6g} / {b:.6g})", False


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    build, repetitions = sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else 5
    by_program = {}
    for program, _, name, yard, *_ in ROWS:
        by_program.setdefault(program, set()).update({name, yard})
    times = {}
    for program, names in by_program.items():
        path = f"{build}/bench/{program}"
        if os.access(path, os.X_OK):
            times.update(medians(path, sorted(names), repetitions))
    print(f"{'what':44} {'ms':>9} {'yardstick':34} {'ms':>9} {'ratio':>7}  goal / check")
    for _, what, name, yard, goal, tolerance, *counter in ROWS:
        counter = counter[0] if counter else "result"
        t, y = times.get(name), times.get(yard)
        if t is None or y is None:
            print(f"{what:44} {'-' if t is None else f'{t[0]:9.4f}'} {yard:34} (not built)")
            continue
        ratio = t[0] / y[0]
        agreement, agrees = check(t[1].get(counter), y[1].get(counter), tolerance)
        if goal is None:
            verdict = ""
        elif not agrees:
            verdict = f"<= {goal:g} not judged"
        else:
            verdict = f"<= {goal:g} {'met' if ratio <= goal else 'NOT met'}"
        print(f"{what:44} {t[0]:9.4f} {yard:34} {y[0]:9.4f} {ratio:7.2f}  {verdict}; {agreement}")


if __name__ == "__main__":
    main()
