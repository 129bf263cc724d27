// One visitor from several lambdas, for std::visit over a variant:
//   std::visit(util::Overloaded{[](const A& a) { ... }, [](const B& b) { ... }}, value);
#pragma once

namespace tavum::util {

template <class... Fs>
struct Overloaded : Fs... {
  using Fs::operator()...;
};
template <class... Fs>
Overloaded(Fs...) -> Overloaded<Fs...>;

}  // namespace tavum::util
