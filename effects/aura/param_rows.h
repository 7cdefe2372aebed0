// A parameter table made of another plug-in's rows and one more, so that each
// row is declared once:
//     static constexpr auto kRows = appendRow(Base::kParams, {kMore, "More", 0.5f, scale(255)});
//     static constexpr const ParamConst (&kParams)[kParamCount] = kRows.rows;
#pragma once

#include <cstddef>
#include <utility>

#include "params.h"

namespace vyr {

template <size_t N>
struct ParamRows {
    ParamConst rows[N];
};

template <size_t N, size_t... I>
constexpr ParamRows<N + 1> appendRow(const ParamConst (&rows)[N], const ParamConst& row, std::index_sequence<I...>) {
    return {{rows[I]..., row}};
}

template <size_t N>
constexpr ParamRows<N + 1> appendRow(const ParamConst (&rows)[N], const ParamConst& row) {
    return appendRow(rows, row, std::make_index_sequence<N>());
}

}  // namespace vyr
