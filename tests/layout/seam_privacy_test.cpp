// The renderer's seam hands its rendering context out by pointer only: a
// folder that includes render/render.h cannot reach the context's fields.
#include "render/render.h"

#include <type_traits>

namespace {

template <typename T, typename = void>
struct IsComplete : std::false_type {};
template <typename T>
struct IsComplete<T, std::void_t<decltype(sizeof(T))>> : std::true_type {};

static_assert(!IsComplete<render_info>::value,
              "render/render.h shows the fields of render_info: keep render_context.h out of the seam");

}  // namespace
