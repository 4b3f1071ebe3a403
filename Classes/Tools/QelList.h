// A small table read from delimited text: the first line names the columns, every later
// line is a row mapping column names to cells.
//
// The default delimiters are the two-character texts "/t" and "/n" (a slash and a
// letter), not tab and line feed. Cells are taken as they are: no quoting, escaping or
// trimming. Importing appends to the table; only the first line of each imported text is
// a header. When a text's first line is empty it has no header, and its other lines are
// not entered (they would have no column to go under).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "Tools/QelVector.h"

class QelList {
public:
    using Row = std::map<std::string, std::string>;

    QelList();
    ~QelList();

    void setDelimiter(const std::string& column, const std::string& row);
    void import_tsv(const std::string& text);
    /// The column names, then each row's cells in column order (cells a row lacks are
    /// skipped, delimiter and all); "" when there are no rows.
    std::string export_tsv() const;
    int size() const;
    /// The cell, or "" for a row out of range or a column the row lacks.
    std::string getValue(int row, const std::string& column) const;
    /// A copy of the row; out of range, a map of "" to "".
    Row operator[](int row) const;
    /// Writes the rows to the debug log.
    void print() const;

private:
    QelVector<Row> _rows;
    std::vector<std::string> _column_names;
    std::string _column_delimiter;
    std::string _row_delimiter;
};
