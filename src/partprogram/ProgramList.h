#pragma once
// The part program in memory as the one list model of the program: its
// lines (shown by the taught-steps window) and the lines that wait while a
// command is part-way through its points (never shown). Teaching, the
// recorder, the list edits, the loaders and the replay all go through it.
#include <QAbstractListModel>
#include <string>
#include <vector>

#include "programlines/TaughtProgram.h"

namespace partprogram {

class ProgramList : public QAbstractListModel {
    Q_OBJECT
public:
    explicit ProgramList(QObject* parent = nullptr) : QAbstractListModel(parent) {}

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    const std::vector<std::string>& Lines() const { return program_.Lines(); }
    const std::vector<std::string>& Pending() const { return program_.Pending(); }
    int Count() const { return static_cast<int>(program_.Lines().size()); }
    // Line `i`; the empty text past either end.
    std::string Line(int i) const;

    void Clear();
    void Append(std::string line);
    void AppendPending(std::string line);
    void RemoveLastPending();
    void FlushPending();
    void ClearPending(bool motorised);
    void RecordStep(const std::string& header, const std::vector<std::string>& parameterLines);
    void SetLine(int i, std::string line);
    void RemoveLine(int i);
    void Replace(std::vector<std::string> lines);

private:
    TaughtProgram program_;
};

} // namespace partprogram
