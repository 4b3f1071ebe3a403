// The runtime's vector: elements inline in an array from a MemoryParam, doubling as it
// grows. Vectors of pointers do not delete what they point to; their owners do that.
#pragma once

#include <climits>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include "memory/LDObject.h"
#include "memory/UtMemory.h"

namespace mesh2d {

class MemoryParam;

// How an element is copied into a vector; the string type specialises it so that a
// copied string takes its buffer from the vector's param.
template <class T>
struct LDElementTraits {
    static void copyConstruct(T* place, const T& value, MemoryParam* param) {
        (void)param;
        new (place) T(value);
    }
};

void ldVectorBreakPoint();

template <class T>
class LDVector : public LDObject {
public:
    typedef T* iterator;
    typedef const T* const_iterator;

    LDVector() : LDVector(nullptr) { ldVectorBreakPoint(); }

    explicit LDVector(MemoryParam* param, int capacity = 0, int size = 0, bool zeroFill = false) : param(param) {
        if (capacity > 0 && prepare_capacity(capacity)) {
            if (size > capacity) size = capacity;
            if (size < 0) size = 0;
            if (std::is_trivially_copyable<T>::value) {
                if (zeroFill) std::memset(static_cast<void*>(ptr), 0, sizeof(T) * static_cast<size_t>(capacity));
            } else {
                for (int i = 0; i < size; ++i) new (&ptr[i]) T();
            }
            count = size;
        }
    }

    ~LDVector() override { clear(); }

    LDVector(const LDVector&) = delete;
    LDVector& operator=(const LDVector&) = delete;

    void push_back(const T& value) {
        if (count == cap) {
            int newCap = cap == 0 ? 10 : (cap > INT_MAX / 2 ? INT_MAX : cap * 2);
            T* old = ptr;
            T* fresh = allocate(newCap);
            if (!fresh) return;
            moveElements(fresh, old, count);
            // value may live in the old array, so it is copied before that is released
            LDElementTraits<T>::copyConstruct(&fresh[count], value, param);
            ptr = fresh;
            cap = newCap;
            ++count;
            UtMemory::free_exe(old);
            return;
        }
        LDElementTraits<T>::copyConstruct(&ptr[count], value, param);
        ++count;
    }

    // Grows the array to exactly n; false (and no change) when the memory is not there.
    bool prepare_capacity(int n) {
        if (n <= cap) return true;
        T* fresh = allocate(n);
        if (!fresh) return false;
        moveElements(fresh, ptr, count);
        UtMemory::free_exe(ptr);
        ptr = fresh;
        cap = n;
        return true;
    }

    // Makes the size n; new elements are copies of fill.
    void updateSize(int n, const T& fill) {
        if (n < 0) n = 0;
        if (n > count) {
            if (n > cap && !prepare_capacity(n)) return;
            for (int i = count; i < n; ++i) LDElementTraits<T>::copyConstruct(&ptr[i], fill, param);
        } else {
            for (int i = n; i < count; ++i) ptr[i].~T();
        }
        count = n;
    }

    // Removes the element at the iterator by moving the later ones down; an iterator
    // outside the vector changes nothing.
    iterator erase(iterator it) {
        if (it < ptr || it >= ptr + count) return it;
        for (T* p = it; p + 1 < ptr + count; ++p) *p = std::move(*(p + 1));
        ptr[count - 1].~T();
        --count;
        return it;
    }

    void clear() {
        for (int i = 0; i < count; ++i) ptr[i].~T();
        UtMemory::free_exe(ptr);
        ptr = nullptr;
        count = 0;
        cap = 0;
    }

    T& operator[](int i) { return ptr[i]; }
    const T& operator[](int i) const { return ptr[i]; }
    int size() const { return count; }
    int capacity() const { return cap; }
    bool empty() const { return count == 0; }
    T* getPtr() { return ptr; }
    const T* getPtr() const { return ptr; }
    iterator begin() { return ptr; }
    iterator end() { return ptr + count; }
    const_iterator begin() const { return ptr; }
    const_iterator end() const { return ptr + count; }
    T& back() { return ptr[count - 1]; }
    MemoryParam* getMemoryParam() const { return param; }

private:
    T* allocate(int n) {
        if (n <= 0 || static_cast<size_t>(n) > SIZE_MAX / sizeof(T) / 2) return nullptr;
        return static_cast<T*>(UtMemory::malloc_exe(param, sizeof(T) * static_cast<size_t>(n)));
    }

    static void moveElements(T* dst, T* src, int n) {
        if (n <= 0) return;
        if (std::is_trivially_copyable<T>::value) {
            std::memcpy(static_cast<void*>(dst), static_cast<const void*>(src), sizeof(T) * static_cast<size_t>(n));
        } else {
            for (int i = 0; i < n; ++i) {
                new (&dst[i]) T(std::move(src[i]));
                src[i].~T();
            }
        }
    }

    T* ptr = nullptr;
    int count = 0;
    int cap = 0;
    MemoryParam* param;
};

// Deletes an owning list of pointers: its elements, last first, then the list itself.
// A null list is left alone.
template <class T>
void deleteOwnedList(LDVector<T*>* list) {
    if (!list) return;
    for (int i = list->size() - 1; i >= 0; --i) delete (*list)[i];
    delete list;
}

}  // namespace mesh2d
