#include "platform/spreadsheet/Sheet.h"

#include <QByteArray>
#include <QString>
#include <QXmlStreamWriter>
#include <algorithm>
#include <charconv>
#include <stdexcept>

#include "platform/files/Files.h"

namespace platform {

namespace {
const QString kOffice = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
const QString kTable = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:table:1.0");
const QString kText = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0");

QString Q(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}
QString Num(int64_t n) {
    return QString::number(n);
}
} // namespace

bool SheetNumber(const std::string& text, double& value) {
    std::string t;
    bool digit = false, mark = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if ((c == '-' || c == '+') && i == 0) {
            if (c == '-') t.push_back(c);
        } else if (c >= '0' && c <= '9') {
            digit = true;
            t.push_back(c);
        } else if ((c == '.' || c == ',') && !mark) {
            mark = true;
            t.push_back('.');
        } else {
            return false;
        }
    }
    if (!digit) return false;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    return ec == std::errc() && p == t.data() + t.size();
}

Sheet::Sheet(std::string name) : name_(std::move(name)) {}

void Sheet::SetName(std::string name) {
    name_ = std::move(name);
    Notify();
}

void Sheet::CheckRange(int64_t row, int64_t col) {
    if (row < 1 || row > kMaxRow || col < 1 || col > kMaxCol)
        throw std::out_of_range("cell R" + std::to_string(row) + "C" + std::to_string(col) +
                                " is outside the sheet");
}

void Sheet::Notify() const {
    if (Changed) Changed();
}

void Sheet::Activate(int64_t row, int64_t col) {
    CheckRange(row, col);
    activeRow_ = row;
    activeCol_ = col;
    Notify();
}

void Sheet::SetCell(int64_t row, int64_t col, const std::string& text) {
    CheckRange(row, col);
    if (text.empty())
        cells_.erase({row, col});
    else
        cells_[{row, col}] = text;
    Notify();
}

std::string Sheet::Cell(int64_t row, int64_t col) const {
    auto it = cells_.find({row, col});
    return it == cells_.end() ? std::string() : it->second;
}

void Sheet::Clear() {
    cells_.clear();
    Notify();
}

std::string Sheet::ToFlatOds() const {
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeNamespace(kOffice, QStringLiteral("office"));
    w.writeNamespace(kTable, QStringLiteral("table"));
    w.writeNamespace(kText, QStringLiteral("text"));
    w.writeStartElement(kOffice, QStringLiteral("document"));
    w.writeAttribute(kOffice, QStringLiteral("version"), QStringLiteral("1.2"));
    w.writeAttribute(kOffice, QStringLiteral("mimetype"),
                     QStringLiteral("application/vnd.oasis.opendocument.spreadsheet"));
    w.writeStartElement(kOffice, QStringLiteral("body"));
    w.writeStartElement(kOffice, QStringLiteral("spreadsheet"));
    w.writeStartElement(kTable, QStringLiteral("table"));
    w.writeAttribute(kTable, QStringLiteral("name"), Q(name_));

    int64_t maxCol = 1;
    for (const auto& [rc, text] : cells_)
        maxCol = std::max(maxCol, rc.second);
    w.writeEmptyElement(kTable, QStringLiteral("table-column"));
    if (maxCol > 1)
        w.writeAttribute(kTable, QStringLiteral("number-columns-repeated"), Num(maxCol));

    int64_t nextRow = 1;
    auto it = cells_.begin();
    if (it == cells_.end()) {
        // A table needs one row.
        w.writeStartElement(kTable, QStringLiteral("table-row"));
        w.writeEmptyElement(kTable, QStringLiteral("table-cell"));
        w.writeEndElement();
    }
    while (it != cells_.end()) {
        const int64_t row = it->first.first;
        if (row > nextRow) {
            w.writeStartElement(kTable, QStringLiteral("table-row"));
            if (row - nextRow > 1)
                w.writeAttribute(kTable, QStringLiteral("number-rows-repeated"),
                                 Num(row - nextRow));
            w.writeEmptyElement(kTable, QStringLiteral("table-cell"));
            w.writeEndElement();
        }
        w.writeStartElement(kTable, QStringLiteral("table-row"));
        int64_t nextCol = 1;
        for (; it != cells_.end() && it->first.first == row; ++it) {
            const int64_t col = it->first.second;
            if (col > nextCol) {
                w.writeEmptyElement(kTable, QStringLiteral("table-cell"));
                if (col - nextCol > 1)
                    w.writeAttribute(kTable, QStringLiteral("number-columns-repeated"),
                                     Num(col - nextCol));
            }
            w.writeStartElement(kTable, QStringLiteral("table-cell"));
            double v = 0;
            if (SheetNumber(it->second, v)) {
                w.writeAttribute(kOffice, QStringLiteral("value-type"), QStringLiteral("float"));
                w.writeAttribute(kOffice, QStringLiteral("value"), QString::number(v, 'g', 17));
            } else {
                w.writeAttribute(kOffice, QStringLiteral("value-type"), QStringLiteral("string"));
            }
            w.writeTextElement(kText, QStringLiteral("p"), Q(it->second));
            w.writeEndElement(); // cell
            nextCol = col + 1;
        }
        w.writeEndElement(); // row
        nextRow = row + 1;
    }
    w.writeEndElement(); // table
    w.writeEndElement(); // spreadsheet
    w.writeEndElement(); // body
    w.writeEndElement(); // document
    w.writeEndDocument();
    return std::string(out.constData(), static_cast<size_t>(out.size()));
}

bool Sheet::Save(const std::string& path, std::string* error) const {
    return files::ReplaceFile(path, ToFlatOds(), error);
}

} // namespace platform
