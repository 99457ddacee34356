/*
 * Wraps the program so that attached views follow each change to its lines. Every change to the
 * visible rows is bracketed by the matching begin and end calls, or announced afterwards when only
 * a text changed. Pending lines are not rows, so adding or removing one emits nothing until a
 * flush turns them into rows.
 */
#include "partprogram/ProgramList.h"

namespace partprogram {

int ProgramList::rowCount(const QModelIndex& parent) const {
    // The list is flat: a valid parent is a line, and lines have no children.
    return parent.isValid() ? 0 : Count();
}

QVariant ProgramList::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= Count()) return {};
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    // Program files are single-byte text; each byte is one character.
    return QString::fromLatin1(Line(index.row()));
}

std::string ProgramList::Line(int i) const {
    if (i < 0 || i >= Count()) return {};
    return program_.Lines()[static_cast<size_t>(i)];
}

void ProgramList::Clear() {
    beginResetModel();
    program_.Clear();
    endResetModel();
}

void ProgramList::Append(std::string line) {
    beginInsertRows({}, Count(), Count());
    program_.Append(std::move(line));
    endInsertRows();
}

void ProgramList::AppendPending(std::string line) {
    program_.AppendPending(std::move(line));
}

void ProgramList::RemoveLastPending() {
    program_.RemoveLastPending();
}

void ProgramList::FlushPending() {
    // With nothing pending, the last row announced below would come before the first.
    if (program_.Pending().empty()) return;
    const int n = static_cast<int>(program_.Pending().size());
    // Both ends are inclusive: with 5 lines and 3 pending, rows 5 to 7 are announced. The size is
    // taken first because the views must be told before the flush.
    beginInsertRows({}, Count(), Count() + n - 1);
    program_.FlushPending();
    endInsertRows();
}

void ProgramList::ClearPending(bool motorised) {
    beginResetModel();
    program_.ClearPending(motorised);
    endResetModel();
}

void ProgramList::RecordStep(const std::string& header,
                             const std::vector<std::string>& parameterLines) {
    // A full reset makes views read everything again, so it holds whichever lines the step
    // changes.
    beginResetModel();
    program_.RecordStep(header, parameterLines);
    endResetModel();
}

void ProgramList::SetLine(int i, std::string line) {
    if (i < 0 || i >= Count()) return;
    program_.SetLine(static_cast<size_t>(i), std::move(line));
    emit dataChanged(index(i), index(i));
}

void ProgramList::RemoveLine(int i) {
    if (i < 0 || i >= Count()) return;
    beginRemoveRows({}, i, i);
    program_.RemoveLine(static_cast<size_t>(i));
    endRemoveRows();
}

void ProgramList::Replace(std::vector<std::string> lines) {
    beginResetModel();
    program_.Replace(std::move(lines));
    endResetModel();
}

} // namespace partprogram
