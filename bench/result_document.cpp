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
// The result window at 400 and 4000 blocks: a result file opened (read, the
// outline built, the text laid out) and saved again, as the toolbar's Open
// and Save As do. The growth from 400 to 4000 is the figure to watch; each
// reports the outline's nodes or the bytes written as "result", and per
// block as "nodes_per_block" or "lines_per_block".
//
// Curve points at 10^3 and 10^4 appended to the element database as a
// capture appends them, and written when the capture ends; beside them one
// SQLite transaction inserting the same rows.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTreeWidget>
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "RecordingPrompt.h"
#include "kernel/ElementMemory.h"
#include "platform/db/Database.h"
#include "platform/files/Files.h"
#include "resultdoc/ResultDocument.h"
#include "resultdoc/ResultFile.h"
#include "resultdoc/frmEdit.h"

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

QApplication& App() {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "bench_result_document";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

std::filesystem::path BenchFile(const char* name) {
    const auto file = std::filesystem::temp_directory_path() /
                      (std::string("tav-bench-") + std::to_string(::getpid()) + "-" + name);
    std::filesystem::remove(file);
    return file;
}

// A result file of `n` measured circles: name, heading, two text lines and
// a two-row tolerance table each.
std::string CircleFile(int n) {
    std::string bytes;
    for (int b = 1; b <= n; ++b) {
        bytes += "NNo. " + std::to_string(b) + "    Circle\r\n#**   \r\n#%%CIRCLE\r\n#%%###\r\n";
        bytes += "#$$D = 20.0012\t20.0000\t0.0100\t-0.0100\t0.0012\tOK\r\n";
        bytes += "#$$X = " + std::to_string(b) + ".0000\t100.0000\t0.0100\t-0.0100\t0.0000\tNG\r\n";
        bytes += "#$$\r\n";
    }
    return bytes;
}

// The result window shown, its boxes answered at once.
struct ShownWindow {
    platform::RecordingPrompt prompt;
    resultdoc::frmEdit window;
    ShownWindow() {
        window.Prompt = &prompt;
        window.resize(900, 420);
        window.show();
        QApplication::processEvents();
    }
    double Nodes() const {
        double nodes = 0;
        for (int i = 0; i < window.tvOutLine->topLevelItemCount(); ++i)
            nodes += 1 + window.tvOutLine->topLevelItem(i)->childCount();
        return nodes;
    }
};

void BM_WindowOpen(benchmark::State& state) {
    App();
    const auto file = BenchFile("open.tav");
    platform::files::ReplaceFile(file, CircleFile(static_cast<int>(state.range(0))));
    {
        ShownWindow shown;
        for (auto _ : state) {
            if (!shown.window.OpenResultFile(file)) state.SkipWithError("the file was refused");
            QApplication::processEvents(); // what the open left for the event loop
        }
        state.counters["result"] = shown.Nodes();
        state.counters["nodes_per_block"] = shown.Nodes() / static_cast<double>(state.range(0));
    }
    std::filesystem::remove(file);
    state.SetComplexityN(state.range(0));
}

void BM_WindowSave(benchmark::State& state) {
    App();
    const auto file = BenchFile("open.tav");
    const auto saved = BenchFile("saved.tav");
    platform::files::ReplaceFile(file, CircleFile(static_cast<int>(state.range(0))));
    {
        ShownWindow shown;
        if (!shown.window.OpenResultFile(file)) state.SkipWithError("the file was refused");
        for (auto _ : state) {
            if (!shown.window.WriteResultFile(saved, false))
                state.SkipWithError("the file was not written");
            QApplication::processEvents();
        }
        const std::string bytes = platform::files::ReadWholeFile(saved).value_or("");
        state.counters["result"] = static_cast<double>(bytes.size());
        state.counters["lines_per_block"] =
            static_cast<double>(std::count(bytes.begin(), bytes.end(), '\n')) /
            static_cast<double>(state.range(0));
    }
    std::filesystem::remove(file);
    std::filesystem::remove(saved);
    state.SetComplexityN(state.range(0));
}

// The rows of segment 7.
void CountCurveRows(benchmark::State& state, platform::db::Database& db) {
    auto rows = db.Prepare("SELECT COUNT(*) FROM SPLINE WHERE SegmentNo = 7");
    if (!rows.Step()) return state.SkipWithError("no count of the rows");
    state.counters["result"] = static_cast<double>(rows.ColumnInt(0));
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
BENCHMARK(BM_WindowOpen)->Arg(400)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowSave)->Arg(400)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AppendCurvePoints)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteOneTransaction)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
