// List and set helpers over std::list and std::set.
//
// Positions in a list count from 1; 0 means "no position". Every list
// operation walks from the front. The helpers are generic over the element
// type; list_int.h, list_long.h and list_String.h bring them in for the
// element types of the base library.
#pragma once

#include <cstddef>
#include <iostream>
#include <list>
#include <ostream>
#include <set>

// Printers are declared first so that nested containers (a list of lists, a
// list of sets) find each other.
template <class T>
std::ostream& operator<<(std::ostream& os, const std::list<T>& l);
template <class T>
std::ostream& operator<<(std::ostream& os, const std::set<T>& s);

// Returns the 1-based position of the first element equal to v, or 0.
template <class T>
int item_where(const std::list<T>& l, const typename std::list<T>::value_type& v)
{
    int position = 1;
    for (const T& e : l) {
        if (e == v)
            return position;
        ++position;
    }
    return 0;
}

// Returns true when some element of the list equals v.
template <class T>
bool item_in(const std::list<T>& l, const typename std::list<T>::value_type& v)
{
    for (const T& e : l)
        if (e == v)
            return true;
    return false;
}

// Returns 1 when the set holds v, else 0 (the set's own ordered lookup).
template <class T>
int item_in(const std::set<T>& s, const typename std::set<T>::value_type& v)
{
    return s.find(v) != s.end() ? 1 : 0;
}

// Returns a copy of the element at 1-based position n, or a default-built
// T (0 for numbers) when there is none.
template <class T>
T read_number(const std::list<T>& l, int n)
{
    int position = 1;
    for (const T& e : l) {
        if (position == n)
            return e;
        ++position;
    }
    return T();
}

// Assigns v to the element at 1-based position n; does nothing when there is
// no such element.
template <class T>
void replace_number(std::list<T>& l, int n, const typename std::list<T>::value_type& v)
{
    int position = 1;
    for (T& e : l) {
        if (position == n) {
            e = v;
            return;
        }
        ++position;
    }
}

// Returns a copy of the first element. On an empty list writes a warning
// line on the error stream and returns a default-built T (0 for numbers).
template <class T>
T car(const std::list<T>& l)
{
    if (l.empty()) {
        std::cerr << "Warning: abnormal use of car(list<T> &)" << std::endl;
        return T();
    }
    return l.front();
}

// Returns a new array (released by the caller with delete[]) holding copies
// of the elements in list order; null for an empty list.
template <class T>
T* array_convert(const std::list<T>& l)
{
    if (l.empty())
        return nullptr;
    T* array = new T[l.size()];
    std::size_t i = 0;
    for (const T& e : l)
        array[i++] = e;
    return array;
}

// Returns a new array (released by the caller with delete[]) holding copies
// of the elements in ascending order; null for an empty set.
template <class T>
T* array_convert(const std::set<T>& s)
{
    if (s.empty())
        return nullptr;
    T* array = new T[s.size()];
    std::size_t i = 0;
    for (const T& e : s)
        array[i++] = e;
    return array;
}

// Writes "(" the elements separated by ", " ")", flushing after each element.
template <class T>
std::ostream& operator<<(std::ostream& os, const std::list<T>& l)
{
    os << "(";
    bool first = true;
    for (const T& e : l) {
        if (!first)
            os << ", ";
        first = false;
        os << e;
        os.flush();
    }
    os << ")";
    os.flush();
    return os;
}

// Writes "{" the elements in ascending order separated by "," "}"; no flush.
template <class T>
std::ostream& operator<<(std::ostream& os, const std::set<T>& s)
{
    os << "{";
    bool first = true;
    for (const T& e : s) {
        if (!first)
            os << ",";
        first = false;
        os << e;
    }
    os << "}";
    return os;
}

// Returns every element of a or b, once.
template <class T>
std::set<T> set_union(const std::set<T>& a, const std::set<T>& b)
{
    std::set<T> result(a);
    result.insert(b.begin(), b.end());
    return result;
}

// Returns the elements of a that b does not contain.
template <class T>
std::set<T> set_priv(const std::set<T>& a, const std::set<T>& b)
{
    std::set<T> result;
    for (const T& e : a)
        if (b.find(e) == b.end())
            result.insert(result.end(), e);
    return result;
}

// Returns the elements of a that b also contains.
template <class T>
std::set<T> set_inter(const std::set<T>& a, const std::set<T>& b)
{
    std::set<T> result;
    for (const T& e : a)
        if (b.find(e) != b.end())
            result.insert(result.end(), e);
    return result;
}
