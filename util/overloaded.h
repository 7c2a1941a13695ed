// One visitor made of several lambdas, for std::visit over the program's value variants.
#pragma once

namespace varnock::util {

template <class... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

}  // namespace varnock::util
