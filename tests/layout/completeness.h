// Whether a type is complete where this is included: a seam that declares a
// type by name only leaves it incomplete for the folders that include it.
#pragma once
#include <type_traits>

template <typename T, typename = void>
struct IsComplete : std::false_type {};
template <typename T>
struct IsComplete<T, std::void_t<decltype(sizeof(T))>> : std::true_type {};
