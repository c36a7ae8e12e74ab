// A set of the values of one flag enumeration: typed, so a condition can never
// be passed where a redraw is meant. The enumerators are single bits.
#pragma once

#include <type_traits>

template <typename E>
class FlagSet {
  using Bits = std::underlying_type_t<E>;

 public:
  constexpr FlagSet() = default;
  constexpr FlagSet(E e) : bits_(static_cast<Bits>(e)) {}  // NOLINT: a flag is a set of one

  constexpr FlagSet operator|(FlagSet other) const { return FlagSet(bits_ | other.bits_); }
  constexpr bool Has(E e) const { return (bits_ & static_cast<Bits>(e)) != 0; }
  constexpr bool Empty() const { return bits_ == 0; }

 private:
  constexpr explicit FlagSet(Bits bits) : bits_(bits) {}
  Bits bits_ = 0;
};

// Joining two flags of a scoped enumeration gives a set: Redraw::Page | Redraw::Status.
// (Plain enumerations keep the built-in operator.)
template <typename E>
requires(std::is_enum_v<E> && !std::is_convertible_v<E, int>) constexpr FlagSet<E> operator|(E a, E b) {
  return FlagSet<E>(a) | FlagSet<E>(b);
}
