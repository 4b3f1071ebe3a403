// The game's sequence type: a standard vector with index checks that log a line and
// carry on instead of stopping the program.
//
// - at(i) and [] are the same index-tested read. Outside 0 <= i < size() they log
//   "out of bound in QelVector at(). size=%d, index=%d" and give a copy of the last
//   element; an empty sequence has none, so it gives a default-constructed element.
// - set and remove log their own line and change nothing (remove returns false).
// - insert(v) appends; insert(v, i) inserts before i (0 <= i <= size(), the caller's
//   promise). Reads return copies; a sequence of pointers owns nothing they point to.
#pragma once

#include <vector>

#include "Tools/QelConsoleUtil.h"

template <class T>
class QelVector {
public:
    using iterator = typename std::vector<T>::iterator;
    using const_iterator = typename std::vector<T>::const_iterator;
    using reverse_iterator = typename std::vector<T>::reverse_iterator;
    using const_reverse_iterator = typename std::vector<T>::const_reverse_iterator;

    QelVector() = default;
    QelVector(const QelVector& other) = default;
    QelVector& operator=(const QelVector& other) {
        if (this != &other) _vector = other._vector;
        return *this;
    }
    ~QelVector() = default;

    int size() const { return static_cast<int>(_vector.size()); }

    T at(int i) const {
        if (isValid(i)) return _vector[static_cast<size_t>(i)];
        QelConsoleUtil::Log("out of bound in QelVector at(). size=%d, index=%d", size(), i);
        if (_vector.empty()) return T();
        return _vector.back();
    }
    T operator[](int i) const { return at(i); }

    void set(const T& value, int i) {
        if (!isValid(i)) {
            QelConsoleUtil::Log("out of bound in QelVector set(). size=%d, index=%d", size(), i);
            return;
        }
        _vector[static_cast<size_t>(i)] = value;
    }

    void insert(const T& value) { _vector.push_back(value); }
    void insert(const T& value, int i) { _vector.insert(_vector.begin() + i, value); }
    void push_back(const T& value) { _vector.push_back(value); }

    bool remove(int i) {
        if (!isValid(i)) {
            QelConsoleUtil::Log("out of bound in QelVector remove(). size=%d, index=%d", size(), i);
            return false;
        }
        _vector.erase(_vector.begin() + i);
        return true;
    }

    void clear() { _vector.clear(); }

    bool find(const T& value) const {
        if (_vector.empty()) return false;
        for (int i = 0; i < size(); ++i) {
            if (at(i) == value) return true;
        }
        return false;
    }

    iterator begin() { return _vector.begin(); }
    iterator end() { return _vector.end(); }
    const_iterator begin() const { return _vector.begin(); }
    const_iterator end() const { return _vector.end(); }
    reverse_iterator rbegin() { return _vector.rbegin(); }
    reverse_iterator rend() { return _vector.rend(); }
    const_reverse_iterator rbegin() const { return _vector.rbegin(); }
    const_reverse_iterator rend() const { return _vector.rend(); }

private:
    bool isValid(int i) const { return i >= 0 && i < size(); }

    std::vector<T> _vector;
};
