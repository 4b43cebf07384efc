#pragma once
// The maker's addresses, shown in the main window's footer and the about window.

namespace tessaro::maker {

inline constexpr char kMailAddress[] = "tessaro@example.org";
inline constexpr char kWebAddress[] = "https://tessaro.example.org/update";
inline constexpr char kMailTarget[] = "mailto:tessaro@example.org?subject=Tessaro V2.1 build 7";
inline constexpr char kWebTarget[] = "https://tessaro.example.org/update?bv=7";

}  // namespace tessaro::maker
