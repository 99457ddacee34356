// The result document at 10^2, 10^3 and 10^4 blocks of six lines each:
// adding the blocks as the report adds them (a text-only block and its five
// lines, each told to the document), saving them as a result file and
// opening that file again. Beside them the yardstick of known order: the
// same lines appended to a vector and joined.
//
// Each reports what it holds at the end as the counter "result": the bytes
// of the text lines, each with its CR LF (the document's lines, the lines the
// saved file carries, the opened document's lines, the joined text), and
// "lines_per_block" for the growth of adding; the curve points report the
// rows the table holds.
//
// Curve points at 10^3 and 10^4 appended to the element database as a
// capture appends them, and written when the capture ends; beside them one
// SQLite transaction inserting the same rows.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kernel/ElementMemory.h"
#include "platform/db/Database.h"
#include "resultdoc/ResultDocument.h"
#include "resultdoc/ResultFile.h"

namespace {

constexpr int16_t kQuiet = 0;

std::string BlockLine(int block, int line) {
    return "X = " + std::to_string(block) + "." + std::to_string(line) + "     Y = 20.0012";
}

void AddBlocks(resultdoc::ResultDocState& doc, int n) {
    for (int b = 1; b <= n; ++b) {
        resultdoc::TextDecaler::AddResultText(doc, nullptr, 0, "Work system " + std::to_string(b),
                                              kQuiet);
        for (int l = 1; l <= 5; ++l)
            resultdoc::TextDecaler::AddResultText(doc, nullptr, doc.CurResultTextNo,
                                                  BlockLine(b, l), kQuiet);
    }
}

// The text lines of the document's blocks: their bytes with a CR LF each,
// and their number.
struct LineBytes {
    double bytes = 0;
    double lines = 0;
};

LineBytes DocumentLines(const resultdoc::ResultDocState& doc) {
    LineBytes sum;
    for (const int16_t no : doc.DocOrder) {
        const resultdoc::ResultRecord& record = doc.Record(no);
        for (int16_t j = 1; j <= record.LineCount; ++j)
            sum.bytes += static_cast<double>(record.Lines[static_cast<size_t>(j)].size() + 2);
        sum.lines += record.LineCount;
    }
    return sum;
}

// The text lines a result file carries (those marked "#%%"), counted as
// DocumentLines counts them.
LineBytes FileLines(const std::string& bytes) {
    LineBytes sum;
    const std::string mark = "\r\n#%%";
    for (size_t at = bytes.find(mark); at != std::string::npos; at = bytes.find(mark, at + 1)) {
        const size_t from = at + mark.size();
        const size_t end = bytes.find("\r\n", from);
        sum.bytes +=
            static_cast<double>((end == std::string::npos ? bytes.size() : end) - from + 2);
        sum.lines += 1;
    }
    return sum;
}

void BM_AddBlocks(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    LineBytes held;
    for (auto _ : state) {
        resultdoc::ResultDocState doc;
        AddBlocks(doc, n);
        benchmark::DoNotOptimize(doc.ResultLineTotals);
        state.PauseTiming();
        held = DocumentLines(doc);
        state.ResumeTiming();
    }
    state.counters["result"] = held.bytes;
    state.counters["lines_per_block"] = held.lines / n;
    state.SetComplexityN(n);
}

// The yardstick: the same six lines per block appended to a vector and joined.
void BM_VectorAppendJoin(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    double bytes = 0;
    for (auto _ : state) {
        std::vector<std::string> lines;
        for (int b = 1; b <= n; ++b) {
            lines.push_back("Work system " + std::to_string(b));
            for (int l = 1; l <= 5; ++l)
                lines.push_back(BlockLine(b, l));
        }
        std::string joined;
        for (const std::string& line : lines)
            joined += line + "\r\n";
        benchmark::DoNotOptimize(joined.data());
        bytes = static_cast<double>(joined.size());
    }
    state.counters["result"] = bytes;
    state.SetComplexityN(n);
}

void BM_SaveBlocks(benchmark::State& state) {
    resultdoc::ResultDocState doc;
    AddBlocks(doc, static_cast<int>(state.range(0)));
    std::string bytes;
    for (auto _ : state) {
        bytes = resultdoc::ResultFileText(doc);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["result"] = FileLines(bytes).bytes;
    state.SetComplexityN(state.range(0));
}

void BM_OpenBlocks(benchmark::State& state) {
    resultdoc::ResultDocState doc;
    AddBlocks(doc, static_cast<int>(state.range(0)));
    const std::string bytes = resultdoc::ResultFileText(doc);
    LineBytes held;
    for (auto _ : state) {
        resultdoc::ResultFileRead read = resultdoc::ParseResultFile(bytes);
        if (!read.ok()) state.SkipWithError("the saved file was refused");
        resultdoc::ResultDocState opened;
        resultdoc::InstallReadDocument(opened, std::move(read.records));
        benchmark::DoNotOptimize(opened.ResultLineTotals);
        state.PauseTiming();
        held = DocumentLines(opened);
        state.ResumeTiming();
    }
    state.counters["result"] = held.bytes;
    state.SetComplexityN(state.range(0));
}

// The rows of segment 7.
void CountCurveRows(benchmark::State& state, platform::db::Database& db) {
    auto rows = db.Prepare("SELECT COUNT(*) FROM SPLINE WHERE SegmentNo = 7");
    if (!rows.Step()) return state.SkipWithError("no count of the rows");
    state.counters["result"] = static_cast<double>(rows.ColumnInt(0));
}

std::filesystem::path BenchFile(const char* name) {
    const auto file = std::filesystem::temp_directory_path() /
                      (std::string("tav-bench-") + std::to_string(::getpid()) + "-" + name);
    std::filesystem::remove(file);
    return file;
}

void BM_AppendCurvePoints(benchmark::State& state) {
    const auto file = BenchFile("Elemmemo.db");
    {
        kernel::ElementMemory memo(file);
        const int n = static_cast<int>(state.range(0));
        for (auto _ : state) {
            state.PauseTiming();
            memo.db().Prepare("DELETE FROM SPLINE WHERE SegmentNo = 7").Run();
            state.ResumeTiming();
            for (int i = 0; i < n; ++i)
                memo.QueueCurvePoint(7, i * 0.01, 20.0 + i * 0.001, -5.0);
            memo.Flush(); // the end of the capture
        }
        CountCurveRows(state, memo.db());
        state.SetComplexityN(n);
    }
    std::filesystem::remove(file);
}

// The yardstick: the same rows in one SQLite transaction, the statement
// prepared once.
void BM_SqliteOneTransaction(benchmark::State& state) {
    const auto file = BenchFile("yardstick.db");
    {
        auto db = platform::db::Database::Open(
            file, "CREATE TABLE SPLINE (SegmentNo INTEGER, PointNo INTEGER, PointX REAL, "
                  "PointY REAL, PointZ REAL);");
        const int n = static_cast<int>(state.range(0));
        for (auto _ : state) {
            state.PauseTiming();
            db.Prepare("DELETE FROM SPLINE").Run();
            state.ResumeTiming();
            platform::db::Transaction tx(db);
            auto insert = db.Prepare("INSERT INTO SPLINE (SegmentNo, PointNo, PointX, PointY, "
                                     "PointZ) VALUES (?1, ?2, ?3, ?4, ?5)");
            for (int i = 0; i < n; ++i) {
                insert.Reset();
                insert.Bind(1, 7).Bind(2, i + 1).Bind(3, i * 0.01).Bind(4, 20.0 + i * 0.001);
                insert.Bind(5, -5.0).Run();
            }
            tx.Commit();
        }
        CountCurveRows(state, db);
        state.SetComplexityN(n);
    }
    std::filesystem::remove(file);
}

} // namespace

BENCHMARK(BM_AddBlocks)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VectorAppendJoin)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveBlocks)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenBlocks)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AppendCurvePoints)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteOneTransaction)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
