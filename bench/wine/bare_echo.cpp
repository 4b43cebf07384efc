// The benchmark's baseline: the same work as Tessaro's press to light without its logic.
// Opens the first MIDI input and output, and for each short message received makes one
// SendMessage to LJ's window ("TLJMainForm") and sends the message straight back.
// Runs until it is terminated.
#include "platform/win32/win32_api.h"

namespace {

HMIDIOUT out = nullptr;
HWND lj = nullptr;

void CALLBACK OnInput(HMIDIIN, UINT msg, DWORD_PTR, DWORD_PTR message, DWORD_PTR) {
    if (msg != MIM_DATA) return;
    // The cue command, as Tessaro sends a button's "execcmd cue".
    if (lj != nullptr) SendMessageA(lj, WM_USER + 1002, (message >> 8) & 0xFF, 1);
    midiOutShortMsg(out, static_cast<DWORD>(message));
}

}  // namespace

int main() {
    lj = FindWindowA("TLJMainForm", nullptr);
    HMIDIIN in = nullptr;
    if (midiOutOpen(&out, 0, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) return 1;
    if (midiInOpen(&in, 0, reinterpret_cast<DWORD_PTR>(&OnInput), 0, CALLBACK_FUNCTION) !=
        MMSYSERR_NOERROR)
        return 1;
    midiInStart(in);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
    return 0;
}
