#pragma once
// <windows.h> without its A/W name macros that collide with the interface's method names
// (SendMessage, PostMessage, FindWindow); the A functions are called by their full names.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <mmsystem.h>
#include <windows.h>

#undef SendMessage
#undef PostMessage
#undef FindWindow
