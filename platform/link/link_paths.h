#pragma once
// Where the windows of the local link live: one folder per user, readable by that user
// only, holding one listening socket per window and one symbolic link per window class.

#include <optional>
#include <string>
#include <string_view>

#include "model/shared_state.h"  // WindowHandle

namespace tessaro::platform::link {

// $XDG_RUNTIME_DIR/tessaro-link, else <temporary directory>/tessaro-link-<uid>.
std::string DefaultLinkDirectory();

// Creates the folder with mode 0700, or checks an existing one: a real folder (not a
// symbolic link) owned by this user; group and other permissions are taken away.
// False when the folder cannot be used safely; `why` then says what is wrong with it.
bool PrepareLinkDirectory(const std::string& dir, std::string* why = nullptr);

// "window-<handle>": the socket a window listens on.
std::string WindowSocketName(WindowHandle window);
// The handle named by a "window-<handle>" entry, if it is one.
std::optional<WindowHandle> ParseWindowSocketName(std::string_view name);

// "class-<name>", the characters outside [A-Za-z0-9_-] written as %XX; empty for a
// class name that is empty or longer than kMaxClassName.
inline constexpr std::size_t kMaxClassName = 64;
std::string ClassLinkName(std::string_view class_name);

}  // namespace tessaro::platform::link
