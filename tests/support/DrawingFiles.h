#pragma once
// Readers of the exported drawing files for the tests: CR LF lines, DXF
// group-code pairs, and the IGES file's records through a structure check as
// an IGES reader makes it (80 columns, sections in order with sequence
// numbers from 1, directory pointers into the parameter lines with matching
// line counts, back-pointers, and the Terminate counts).
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace drawingfiles {

inline std::vector<std::string> CrLfLines(const std::string& text) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find("\r\n", at);
        if (end == std::string::npos) {
            ADD_FAILURE() << "a line without CR LF";
            break;
        }
        out.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return out;
}

// One DXF entity: its name and its group codes (trimmed) with their values.
struct DxfEntity {
    std::string name;
    std::multimap<std::string, std::string> values;
    double Num(const std::string& code, size_t nth = 0) const {
        auto range = values.equal_range(code);
        for (auto it = range.first; it != range.second; ++it, --nth)
            if (nth == 0) return std::stod(it->second);
        ADD_FAILURE() << name << " has no group " << code;
        return 0;
    }
};

// The entities between "ENTITIES" and "ENDSEC".
inline std::vector<DxfEntity> DxfEntities(const std::string& text) {
    const std::vector<std::string> lines = CrLfLines(text);
    std::vector<DxfEntity> out;
    bool inside = false;
    for (size_t i = 0; i + 1 < lines.size(); i += 2) {
        std::string code = lines[i];
        code.erase(0, code.find_first_not_of(' '));
        const std::string& value = lines[i + 1];
        if (code == "0" && value == "ENDSEC") break;
        if (code == "2" && value == "ENTITIES") inside = true;
        if (!inside || (code == "2" && value == "ENTITIES")) continue;
        if (code == "0")
            out.push_back({value, {}});
        else if (!out.empty())
            out.back().values.insert({code, value});
    }
    return out;
}

inline int IgesField(const std::string& line, size_t from, size_t width) {
    return std::stoi(line.substr(from, width));
}

// The records of an IGES file by the number of their first directory line,
// after the structure check.
inline std::map<int, std::string> IgesRecords(const std::string& file) {
    const std::vector<std::string> lines = CrLfLines(file);
    std::map<char, std::vector<std::string>> sections;
    std::string order;
    for (const std::string& l : lines) {
        EXPECT_EQ(l.size(), 80u) << l;
        if (l.size() != 80) return {};
        const char s = l[72];
        if (order.empty() || order.back() != s) order += s;
        EXPECT_EQ(IgesField(l, 73, 7), static_cast<int>(sections[s].size()) + 1) << l;
        sections[s].push_back(l);
    }
    EXPECT_TRUE(order == "SGDPT" || order == "SGT") << order;
    const auto& d = sections['D'];
    const auto& p = sections['P'];
    EXPECT_EQ(d.size() % 2, 0u);
    std::map<int, std::string> records;
    for (size_t i = 0; i + 1 < d.size(); i += 2) {
        const int pointer = IgesField(d[i], 8, 8), count = IgesField(d[i + 1], 24, 8);
        EXPECT_EQ(d[i].substr(0, 8), d[i + 1].substr(0, 8));
        std::string record;
        for (int k = 0; k < count; ++k) {
            if (pointer - 1 + k >= static_cast<int>(p.size())) {
                ADD_FAILURE() << "pointer past the parameter lines: " << d[i];
                return {};
            }
            const std::string& pl = p[pointer - 1 + k];
            EXPECT_EQ(IgesField(pl, 65, 7), static_cast<int>(i) + 1) << pl;
            std::string piece = pl.substr(0, 64);
            piece.erase(piece.find_last_not_of(' ') + 1);
            record += piece;
        }
        EXPECT_EQ(record.substr(0, 3), d[i].substr(5, 3));
        EXPECT_EQ(record.back(), ';');
        records[static_cast<int>(i) + 1] = record;
    }
    if (sections['T'].empty()) {
        ADD_FAILURE() << "no Terminate line";
        return records;
    }
    const std::string& t = sections['T'][0];
    EXPECT_EQ(IgesField(t, 1, 7), 20);
    EXPECT_EQ(IgesField(t, 9, 7), static_cast<int>(sections['G'].size()));
    EXPECT_EQ(IgesField(t, 17, 7), static_cast<int>(d.size()));
    EXPECT_EQ(IgesField(t, 25, 7), static_cast<int>(p.size()));
    return records;
}

// The numbers of a record after its type number ("116,1,2,3,0;" -> 1 2 3 0).
inline std::vector<double> IgesNumbers(const std::string& record) {
    std::vector<double> v;
    size_t at = record.find(',');
    while (at != std::string::npos && at + 1 < record.size()) {
        const size_t end = record.find_first_of(",;", at + 1);
        v.push_back(std::stod(record.substr(at + 1, end - at - 1)));
        at = record[end] == ',' ? end : std::string::npos;
    }
    return v;
}

} // namespace drawingfiles
