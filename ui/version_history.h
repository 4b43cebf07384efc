/*
 * Holds the release notes as one compiled-in text, newest first. Each release has a dashed heading
 * line followed by its date and its changes, with two blank lines between releases.
 */
#pragma once
// The release history shown in the "Version Infos" window, newest first.

namespace tessaro {

// The version window reads this as Latin-1, so the text must stay within that character set.
inline constexpr char kVersionHistory[] =
    "----- ----- V2.1 ----- -----\n"
    "Date: 11.June.2009\n"
    "- Faders can be patched to DMX channels and drive LJ's DMX input\n"
    "- Patch wizard numbers blocks of faders page by page\n"
    "- DMX output window shows the 512 levels sent to LJ\n"
    "\n"
    "\n"
    "----- ----- V2.0 built 6 ----- -----\n"
    "Date: 27.March.2008\n"
    "- Buttons and faders can ignore the page and act on every page\n"
    "- Jump selects the control that is touched on the surface\n"
    "\n"
    "\n"
    "----- ----- V2.0 built 5 ----- -----\n"
    "Date: 12.May.2006\n"
    "- Hotkeys of LJ can be pressed and released from buttons\n"
    "\n"
    "\n"
    "----- ----- V2.0 built 4 ----- -----\n"
    "Date: 11.May.2006\n"
    "- First release with 16 pages, device editor and LJ command lists\n"
    "\n"
    "\n";

}  // namespace tessaro
