#pragma once
// <windows.h> without its A/W name macros that collide with the interface's method names
// (SendMessage, PostMessage, FindWindow); the A functions are called by their full names.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
// clang-format off
#include <windows.h>
#include <mmsystem.h>
// clang-format on

#undef SendMessage
#undef PostMessage
#undef FindWindow
