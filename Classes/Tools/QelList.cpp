/*
 * Turns delimited text into rows keyed by column name, and back again. Importing fills the row
 * maps and, separately, an ordered list of column names; exporting and printing walk that list,
 * because a map by itself would give the cells in alphabetical order. The delimiters are read at
 * the time of each call, so text can be imported with one pair and exported with another after
 * setDelimiter.
 */
#include "Tools/QelList.h"

#include "Tools/Helpers.h"
#include "Tools/QelConsoleUtil.h"

QelList::QelList() : _column_delimiter("/t"), _row_delimiter("/n") {}

QelList::~QelList() = default;

void QelList::setDelimiter(const std::string& column, const std::string& row) {
    _column_delimiter = column;
    _row_delimiter = row;
}

void QelList::import_tsv(const std::string& text) {
    const QelVector<std::string> lines = split(text, _row_delimiter);
    QelVector<std::string> header;
    for (int i = 0; i < lines.size(); ++i) {
        const std::string line = lines.at(i);
        if (line.empty()) continue;
        const QelVector<std::string> cells = split(line, _column_delimiter);
        if (i == 0) {
            for (const auto& name : cells) {
                header.insert(name);
                _column_names.push_back(name);
            }
            continue;
        }
        if (header.size() == 0) continue;
        Row row;
        for (int j = 0; j < cells.size(); ++j) {
            // Cells past the header's end go under its last name, which the row already
            // holds, so they are dropped (the first value stays).
            row.emplace(header.at(j), cells.at(j));
        }
        _rows.insert(row);
    }
}

std::string QelList::export_tsv() const {
    if (_rows.size() == 0) return std::string();
    std::string out;
    for (size_t i = 0; i < _column_names.size(); ++i) {
        if (i > 0) out += _column_delimiter;
        out += _column_names[i];
    }
    out += _row_delimiter;
    for (const auto& row : _rows) {
        bool first = true;
        for (const auto& name : _column_names) {
            auto it = row.find(name);
            if (it == row.end()) continue;
            if (!first) out += _column_delimiter;
            out += it->second;
            first = false;
        }
        out += _row_delimiter;
    }
    return out;
}

int QelList::size() const { return _rows.size(); }

std::string QelList::getValue(int row, const std::string& column) const {
    // The range is tested here because at() would log and answer with the last row: with 3 rows,
    // row 5 would give row 2's cell.
    if (row < 0 || row >= _rows.size()) return std::string();
    const Row values = _rows.at(row);
    auto it = values.find(column);
    return it == values.end() ? std::string() : it->second;
}

QelList::Row QelList::operator[](int row) const {
    if (row < 0 || row >= _rows.size()) return Row{{"", ""}};
    return _rows.at(row);
}

void QelList::print() const {
    for (int i = 0; i < _rows.size(); ++i) {
        QelConsoleUtil::Log("[%d] =>", i);
        const Row row = _rows.at(i);
        for (const auto& name : _column_names) {
            auto it = row.find(name);
            if (it == row.end()) continue;
            QelConsoleUtil::Log("    [%s] => [%s]", name.c_str(), it->second.c_str());
        }
    }
}
