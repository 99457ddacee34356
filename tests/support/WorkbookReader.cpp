/*
 * Runs an embedded Python script on the workbook and turns the JSON object it prints into a
 * Workbook. A failed process or JSON parse comes back as text in the error field, with ok still
 * false; ok is set last, once the cells are in. The dump walks the cell map, whose keys sort by
 * row and then column.
 */
#include "WorkbookReader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <charconv>

namespace {

// Prints the workbook as one JSON object. A cell's type is openpyxl's own:
// "n" for a number, "s" for a string.
constexpr const char* kScript = R"PY(
import json, sys, openpyxl
from openpyxl.utils.cell import coordinate_to_tuple
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.active
row, col = coordinate_to_tuple(ws.active_cell)
# The cells held, not the whole used range: a sheet with a cell at the far
# corner would otherwise be walked cell by cell.
cells = [[c.row, c.column, c.data_type, c.value]
         for c in ws._cells.values() if c.value is not None]
json.dump({"sheets": wb.sheetnames, "active": ws.title,
           "row": row, "col": col, "cells": cells}, sys.stdout)
)PY";

QString Q(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

} // namespace

Workbook ReadWorkbook(const std::filesystem::path& file) {
    Workbook book;
    QProcess python;
    // An argument list, no shell: the path reaches the script unchanged.
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), QString::fromUtf8(kScript), Q(file.string())});
    // The wait also returns false when Python did not start or still runs after 60 seconds. A
    // script that raised shows in the exit code, with its traceback on standard error.
    if (!python.waitForFinished(60000) || python.exitStatus() != QProcess::NormalExit ||
        python.exitCode() != 0) {
        book.error = "reader failed: " + python.errorString().toStdString() + "\n" +
                     python.readAllStandardError().toStdString();
        return book;
    }
    QJsonParseError parse{};
    // After a parse error the document is null and its object empty, so the check can follow.
    const QJsonObject o = QJsonDocument::fromJson(python.readAllStandardOutput(), &parse).object();
    if (parse.error != QJsonParseError::NoError) {
        book.error = "reader output: " + parse.errorString().toStdString();
        return book;
    }
    for (const QJsonValue& name : o.value(QStringLiteral("sheets")).toArray())
        book.sheetNames.push_back(name.toString().toStdString());
    book.activeSheet = o.value(QStringLiteral("active")).toString().toStdString();
    book.activeRow = o.value(QStringLiteral("row")).toInteger();
    book.activeCol = o.value(QStringLiteral("col")).toInteger();
    for (const QJsonValue& v : o.value(QStringLiteral("cells")).toArray()) {
        const QJsonArray c = v.toArray();
        WorkbookCell cell;
        // Any type but "n" goes to the text through QVariant, so a boolean cell reads "true" or
        // "false".
        cell.number = c.at(2).toString() == QStringLiteral("n");
        if (cell.number)
            cell.value = c.at(3).toDouble();
        else
            cell.text = c.at(3).toVariant().toString().toStdString();
        book.cells[{c.at(0).toInteger(), c.at(1).toInteger()}] = cell;
    }
    book.ok = true;
    return book;
}

std::string DumpCells(const Workbook& book) {
    std::string out;
    for (const auto& [rc, cell] : book.cells) {
        out += "R" + std::to_string(rc.first) + "C" + std::to_string(rc.second) + "=";
        if (cell.number) {
            char buf[64];
            // Without a precision, to_chars writes the fewest digits that read back as the same
            // double: 0.5 in row 3, column 2 gives "R3C2=n:0.5", and 2.0 gives "2". It adds no
            // terminating null, so the string is built up to the returned end.
            const auto end = std::to_chars(buf, buf + sizeof buf, cell.value).ptr;
            out += "n:" + std::string(buf, end) + "\n";
        } else {
            out += "s:" + cell.text + "\n";
        }
    }
    return out;
}
