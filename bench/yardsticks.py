#!/usr/bin/env python3
"""Runs the benchmarks that have a yardstick beside them and prints each row
with its yardstick, the ratio, and the check that both computed the same
result.

The two sides of a row are timed interleaved, A, B, A, B ..., REPETITIONS
pairs, each run a process of its own that runs that one benchmark: a spell
of load on the machine falls on both sides of a pair alike, and neither side
inherits the other's heap. Every run has the C library's allocator set to
keep large blocks in its heap (MALLOC_STEADY): by default it hands them to
the system and takes them back each time until a large free has raised its
threshold, so a benchmark that allocates much ran up to ten times slower in
a fresh process than after other work in the same one. The row's ratio
is the median of the pairs' ratios (CPU time, which a machine loaded by other
work distorts less than the wall time); the times shown are each side's
median, and the pairs' smallest and largest ratio stand beside.

Both benchmarks of a pair do the same work on the same input and report what
they computed as the counter "result" (a count, a radius, an angle, the bytes
of the lines ...; a row may name another counter); a row's ratio counts only
when the two results agree within the row's tolerance, and the check is
printed beside the ratio. A row whose yardstick holds only for the bench's
own input says so beside its figure.

Usage: bench/yardsticks.py BUILD_DIR [REPETITIONS]
Most yardstick rows need OpenCV and Eigen (scripts/setup installs them).
"""
import json
import os
import re
import subprocess
import sys

# (bench program, what, benchmark, yardstick benchmark, goal for the ratio,
#  largest difference of the two results that still agrees[, the counter
#  compared when it is not "result"[, a note printed beside the figure]])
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
    # The plain start reaches the shape on the bench's draw; on other draws
    # of 119 points it ends in a wrong minimum about one time in four
    # (cylinder) or eight (cone), which the row says beside its figure.
    ("bench_fits_axis", "cylinder fit, 119 points", "BM_FitCylinderScattered/119",
     "BM_EigenLevenbergMarquardt/119/0", 2.0, 0.002, "result",
     "yardstick converges on this draw only (misses ~1 in 4 others)"),
    ("bench_fits_axis", "cone fit, 119 points", "BM_FitConeScattered/119",
     "BM_EigenLevenbergMarquardt/119/1", 2.0, 0.01, "result",
     "yardstick converges on this draw only (misses ~1 in 8 others)"),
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


# Large blocks stay in the allocator's heap, and freed room is not handed
# back: every run allocates alike, whatever ran before it.
MALLOC_STEADY = "glibc.malloc.mmap_threshold=33554432:glibc.malloc.trim_threshold=1073741824"


def run_one(program, name):
    """One process running benchmark `name` alone: its CPU time in ms and its
    counters."""
    tunables = ":".join(filter(None, [os.environ.get("GLIBC_TUNABLES"), MALLOC_STEADY]))
    out = subprocess.run(
        [program, f"--benchmark_filter=^{re.escape(name)}$", "--benchmark_format=json"],
        check=True, capture_output=True, text=True,
        env=dict(os.environ, GLIBC_TUNABLES=tunables)).stdout
    for b in json.loads(out)["benchmarks"]:
        if b.get("run_type", "iteration") == "iteration" and b["run_name"] == name:
            unit = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]
            return b["cpu_time"] * unit, b
    return None


def median(values):
    v = sorted(values)
    n = len(v)
    return v[n // 2] if n % 2 else (v[n // 2 - 1] + v[n // 2]) / 2


def interleaved(program, name, yard, pairs):
    """`pairs` pairs of runs, A then B: the medians of each side's times,
    the pairs' ratios and the last runs' counters; None when a side is
    missing."""
    a_times, b_times, ratios, a, b = [], [], [], None, None
    for _ in range(pairs):
        a, b = run_one(program, name), run_one(program, yard)
        if a is None or b is None:
            return None
        a_times.append(a[0])
        b_times.append(b[0])
        ratios.append(a[0] / b[0])
    return median(a_times), median(b_times), ratios, a[1], b[1]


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
    build, pairs = sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else 5
    print(f"load average at the start: {os.getloadavg()[0]:.1f} on {os.cpu_count()} cores; "
          f"{pairs} interleaved pairs per row")
    print(f"{'what':44} {'ms':>9} {'yardstick':34} {'ms':>9} {'ratio':>7} {'of pairs':>11}"
          "  goal / check")
    for program, what, name, yard, goal, tolerance, *rest in ROWS:
        counter = rest[0] if rest else "result"
        note = f"; {rest[1]}" if len(rest) > 1 else ""
        path = f"{build}/bench/{program}"
        found = interleaved(path, name, yard, pairs) if os.access(path, os.X_OK) else None
        if found is None:
            print(f"{what:44} {'-':>9} {yard:34} (not built)")
            continue
        t, y, ratios, tc, yc = found
        ratio = median(ratios)
        agreement, agrees = check(tc.get(counter), yc.get(counter), tolerance)
        if goal is None:
            verdict = ""
        elif not agrees:
            verdict = f"<= {goal:g} not judged"
        else:
            verdict = f"<= {goal:g} {'met' if ratio <= goal else 'NOT met'}"
        spread = f"{min(ratios):.2f}-{max(ratios):.2f}"
        print(f"{what:44} {t:9.4f} {yard:34} {y:9.4f} {ratio:7.2f} {spread:>11}  "
              f"{verdict}; {agreement}{note}")
    print(f"load average at the end: {os.getloadavg()[0]:.1f}")


if __name__ == "__main__":
    main()
