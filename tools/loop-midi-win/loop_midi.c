// winetessaroloop.drv: a MIDI driver for the Windows tests under Wine, with one input and
// one output port whose far end is a TCP listener on 127.0.0.1 that the test runs.
//   TESSARO_LOOP_MIDI_PORT  the far end's port; unset, the driver offers no port at all
//   TESSARO_LOOP_MIDI_NAME  both ports' name, "Tessaro loop" when unset
// Each open connects to the far end and sends one byte, 'I' for the input, 'O' for the
// output; the open succeeds when the far end answers 'K' (a surface that is plugged in).
// The far end writes raw MIDI bytes to the input's connection (running status,
// real-time bytes anywhere, system exclusive across buffers) and reads from the output's
// connection what the program sends; system-exclusive blocks go out at the wire's speed
// and are reported sent later, from the port's own thread. A connection the far end closes
// is a surface unplugged: the input goes silent and the output's sends fail with
// MMSYSERR_NODRIVER.
//
// Wine 8.0's mmdevapi loads it as the audio driver named "tessaroloop" in
// HKCU\Software\Wine\Drivers "Audio" (it offers no audio endpoint), and winmm takes its
// MIDI driver from there: DriverProc, midMessage and modMessage.
#define WIN32_LEAN_AND_MEAN
// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <mmsystem.h>
#include <mmddk.h>
#include <objbase.h>
// clang-format on
#include <stdlib.h>
#include <string.h>

BOOL WINAPI DriverCallback(DWORD_PTR callback, DWORD flags, HDRVR device, DWORD msg, DWORD_PTR user,
                           DWORD_PTR param1, DWORD_PTR param2);

// ---- what the ports are

static int FarEndPort(void) {
    char text[16];
    DWORD n = GetEnvironmentVariableA("TESSARO_LOOP_MIDI_PORT", text, sizeof text);
    if (n == 0 || n >= sizeof text) return 0;
    int port = atoi(text);
    return port > 0 && port < 65536 ? port : 0;
}

static void PortName(WCHAR name[MAXPNAMELEN]) {
    DWORD n = GetEnvironmentVariableW(L"TESSARO_LOOP_MIDI_NAME", name, MAXPNAMELEN);
    if (n == 0 || n >= MAXPNAMELEN) lstrcpynW(name, L"Tessaro loop", MAXPNAMELEN);
}

static DWORD PortCount(void) {
    return FarEndPort() != 0 ? 1 : 0;
}

// Data bytes after a status byte; -1 for a status that is not a short message.
static int DataCount(BYTE status) {
    if (status >= 0xF8) return 0;
    switch (status & 0xF0) {
        case 0xC0:
        case 0xD0:
            return 1;
        case 0xF0:
            break;
        default:
            return 2;
    }
    switch (status) {
        case 0xF1:
        case 0xF3:
            return 1;
        case 0xF2:
            return 2;
        case 0xF6:
            return 0;
        default:
            return -1;
    }
}

static SOCKET Connect(char role) {
    WSADATA wsa;
    if (WSAStartup(MAKEWORD(2, 2), &wsa) != 0) return INVALID_SOCKET;
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s != INVALID_SOCKET) {
        struct sockaddr_in at;
        memset(&at, 0, sizeof at);
        at.sin_family = AF_INET;
        at.sin_port = htons((u_short)FarEndPort());
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int one = 1;
        DWORD answer_limit_ms = 10000;
        char answer = 0;
        if (connect(s, (struct sockaddr*)&at, sizeof at) == 0 &&
            setsockopt(s, IPPROTO_TCP, TCP_NODELAY, (const char*)&one, sizeof one) == 0 &&
            setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, (const char*)&answer_limit_ms,
                       sizeof answer_limit_ms) == 0 &&
            send(s, &role, 1, 0) == 1 && recv(s, &answer, 1, 0) == 1 && answer == 'K') {
            return s;
        }
        closesocket(s);
    }
    WSACleanup();
    return INVALID_SOCKET;
}

static void Disconnect(SOCKET s) {
    closesocket(s);
    WSACleanup();
}

static void Notify(const MIDIOPENDESC* desc, DWORD flags, UINT msg, DWORD_PTR param1,
                   DWORD_PTR param2) {
    DriverCallback(desc->dwCallback, HIWORD(flags & CALLBACK_TYPEMASK), (HDRVR)desc->hMidi, msg,
                   desc->dwInstance, param1, param2);
}

static DWORD Prepare(MIDIHDR* header, DWORD_PTR size) {
    if (header == NULL || size < offsetof(MIDIHDR, dwOffset)) return MMSYSERR_INVALPARAM;
    header->dwFlags |= MHDR_PREPARED;
    header->dwFlags &= ~MHDR_DONE;
    return MMSYSERR_NOERROR;
}

static DWORD Unprepare(MIDIHDR* header, DWORD_PTR size) {
    if (header == NULL || size < offsetof(MIDIHDR, dwOffset)) return MMSYSERR_INVALPARAM;
    if (header->dwFlags & MHDR_INQUEUE) return MIDIERR_STILLPLAYING;
    header->dwFlags &= ~MHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

// ---- input

typedef struct {
    CRITICAL_SECTION lock;  // the buffer queue, the parser and every callback
    MIDIOPENDESC desc;
    DWORD flags;
    SOCKET sock;
    HANDLE reader;
    HANDLE readable;  // the connection has data or was closed
    HANDLE stop;      // the port is closing
    MIDIHDR* queue;   // lent buffers, oldest first
    BOOL started;
    DWORD start_time;
    BYTE running;  // running status, 0 after a system message
    BYTE current;  // status of the message being collected, 0 for none
    BYTE data[2];
    int have;
    BOOL in_sysex;
} InPort;

static DWORD Timestamp(const InPort* port) {
    return timeGetTime() - port->start_time;
}

// The oldest lent buffer goes back with what it holds.
static void ReturnBuffer(InPort* port, UINT msg) {
    MIDIHDR* header = port->queue;
    if (header == NULL) return;
    port->queue = header->lpNext;
    header->lpNext = NULL;
    header->dwFlags &= ~MHDR_INQUEUE;
    header->dwFlags |= MHDR_DONE;
    Notify(&port->desc, port->flags, msg, (DWORD_PTR)header, Timestamp(port));
}

static void SysexByte(InPort* port, BYTE b) {
    MIDIHDR* header = port->queue;
    if (header == NULL) return;  // no buffer lent: the byte is lost, as on a real port
    header->lpData[header->dwBytesRecorded++] = (char)b;
    // A full buffer goes back and the message goes on in the next one.
    if (header->dwBytesRecorded == header->dwBufferLength) ReturnBuffer(port, MIM_LONGDATA);
}

static void EndSysex(InPort* port, UINT msg) {
    port->in_sysex = FALSE;
    if (port->queue != NULL && port->queue->dwBytesRecorded > 0) ReturnBuffer(port, msg);
}

static void ParseByte(InPort* port, BYTE b) {
    if (b >= 0xF8) {  // real-time: at once, wherever it falls
        Notify(&port->desc, port->flags, MIM_DATA, b, Timestamp(port));
        return;
    }
    if (port->in_sysex) {
        if (b < 0x80 || b == 0xF7) {
            SysexByte(port, b);
            if (b == 0xF7) EndSysex(port, MIM_LONGDATA);
            return;
        }
        EndSysex(port, MIM_LONGERROR);  // any other status byte cuts it short
    }
    if (b >= 0x80) {
        port->have = 0;
        port->current = 0;
        port->running = b < 0xF0 ? b : 0;
        if (b == 0xF0) {
            port->in_sysex = TRUE;
            SysexByte(port, b);
            return;
        }
        const int count = DataCount(b);
        if (count == 0) {
            Notify(&port->desc, port->flags, MIM_DATA, b, Timestamp(port));
        } else if (count > 0) {
            port->current = b;
        }
        return;
    }
    if (port->current == 0) {
        if (port->running == 0) return;  // a stray data byte
        port->current = port->running;
    }
    port->data[port->have++] = b;
    if (port->have < DataCount(port->current)) return;
    DWORD message = port->current | (DWORD)port->data[0] << 8;
    if (port->have == 2) message |= (DWORD)port->data[1] << 16;
    port->have = 0;
    port->current = 0;
    Notify(&port->desc, port->flags, MIM_DATA, message, Timestamp(port));
}

// A blocking receive is not woken by a shutdown from another thread under Wine: the
// reader waits for the connection's event or the port's stop event instead.
static DWORD WINAPI ReadInput(void* arg) {
    InPort* port = (InPort*)arg;
    HANDLE events[2] = {port->stop, port->readable};
    char bytes[4096];
    for (;;) {
        if (WaitForMultipleObjects(2, events, FALSE, INFINITE) != WAIT_OBJECT_0 + 1) break;
        WSANETWORKEVENTS what;
        WSAEnumNetworkEvents(port->sock, port->readable, &what);
        int n;
        while ((n = recv(port->sock, bytes, sizeof bytes, 0)) > 0) {
            EnterCriticalSection(&port->lock);
            if (port->started) {
                for (int i = 0; i < n; ++i) ParseByte(port, (BYTE)bytes[i]);
            }
            LeaveCriticalSection(&port->lock);
        }
        // Closed by the far end: the surface is unplugged, the input goes silent.
        if (n == 0 || WSAGetLastError() != WSAEWOULDBLOCK) break;
    }
    return 0;
}

static DWORD OpenInput(DWORD_PTR* instance, const MIDIOPENDESC* desc, DWORD flags) {
    if (instance == NULL || desc == NULL) return MMSYSERR_INVALPARAM;
    InPort* port = (InPort*)calloc(1, sizeof(InPort));
    if (port == NULL) return MMSYSERR_NOMEM;
    port->desc = *desc;
    port->flags = flags;
    port->sock = Connect('I');
    if (port->sock == INVALID_SOCKET) {
        free(port);
        return MMSYSERR_NODRIVER;
    }
    InitializeCriticalSection(&port->lock);
    port->readable = WSACreateEvent();
    port->stop = CreateEventW(NULL, TRUE, FALSE, NULL);
    if (port->readable != WSA_INVALID_EVENT && port->stop != NULL &&
        WSAEventSelect(port->sock, port->readable, FD_READ | FD_CLOSE) == 0) {
        port->reader = CreateThread(NULL, 0, ReadInput, port, 0, NULL);
    }
    if (port->reader == NULL) {
        Disconnect(port->sock);
        if (port->readable != WSA_INVALID_EVENT) WSACloseEvent(port->readable);
        if (port->stop != NULL) CloseHandle(port->stop);
        DeleteCriticalSection(&port->lock);
        free(port);
        return MMSYSERR_NOMEM;
    }
    *instance = (DWORD_PTR)port;
    Notify(&port->desc, port->flags, MIM_OPEN, 0, 0);
    return MMSYSERR_NOERROR;
}

static DWORD CloseInput(InPort* port) {
    EnterCriticalSection(&port->lock);
    const BOOL lent = port->queue != NULL;
    LeaveCriticalSection(&port->lock);
    if (lent) return MIDIERR_STILLPLAYING;
    // No callback runs once the reader has ended.
    SetEvent(port->stop);
    WaitForSingleObject(port->reader, INFINITE);
    CloseHandle(port->reader);
    CloseHandle(port->stop);
    WSACloseEvent(port->readable);
    Disconnect(port->sock);
    Notify(&port->desc, port->flags, MIM_CLOSE, 0, 0);
    DeleteCriticalSection(&port->lock);
    free(port);
    return MMSYSERR_NOERROR;
}

static DWORD AddBuffer(InPort* port, MIDIHDR* header, DWORD_PTR size) {
    if (header == NULL || size < offsetof(MIDIHDR, dwOffset) || header->lpData == NULL ||
        header->dwBufferLength == 0)
        return MMSYSERR_INVALPARAM;
    if (!(header->dwFlags & MHDR_PREPARED)) return MIDIERR_UNPREPARED;
    if (header->dwFlags & MHDR_INQUEUE) return MIDIERR_STILLPLAYING;
    header->dwFlags |= MHDR_INQUEUE;
    header->dwFlags &= ~MHDR_DONE;
    header->dwBytesRecorded = 0;
    header->lpNext = NULL;
    EnterCriticalSection(&port->lock);
    MIDIHDR** tail = &port->queue;
    while (*tail != NULL) tail = &(*tail)->lpNext;
    *tail = header;
    LeaveCriticalSection(&port->lock);
    return MMSYSERR_NOERROR;
}

static void StartOrStop(InPort* port, BOOL start) {
    EnterCriticalSection(&port->lock);
    if (!start && port->in_sysex) EndSysex(port, MIM_LONGDATA);
    port->started = start;
    if (start) port->start_time = timeGetTime();
    port->running = port->current = 0;
    port->have = 0;
    port->in_sysex = FALSE;
    LeaveCriticalSection(&port->lock);
}

static DWORD ResetInput(InPort* port) {
    StartOrStop(port, FALSE);
    EnterCriticalSection(&port->lock);
    while (port->queue != NULL) ReturnBuffer(port, MIM_LONGDATA);
    LeaveCriticalSection(&port->lock);
    return MMSYSERR_NOERROR;
}

DWORD WINAPI midMessage(UINT id, UINT msg, DWORD_PTR user, DWORD_PTR param1, DWORD_PTR param2) {
    InPort* port = (InPort*)user;
    switch (msg) {
        case DRVM_INIT:
        case DRVM_EXIT:
        case DRVM_ENABLE:
        case DRVM_DISABLE:
            return MMSYSERR_NOERROR;
        case MIDM_GETNUMDEVS:
            return PortCount();
        case MIDM_GETDEVCAPS: {
            if (id >= PortCount()) return MMSYSERR_BADDEVICEID;
            MIDIINCAPSW caps;
            memset(&caps, 0, sizeof caps);
            caps.wMid = 0xFF;
            caps.wPid = 1;
            caps.vDriverVersion = 0x0100;
            PortName(caps.szPname);
            memcpy((void*)param1, &caps, param2 < sizeof caps ? param2 : sizeof caps);
            return MMSYSERR_NOERROR;
        }
        case MIDM_OPEN:
            if (id >= PortCount()) return MMSYSERR_BADDEVICEID;
            return OpenInput((DWORD_PTR*)user, (const MIDIOPENDESC*)param1, (DWORD)param2);
        case MIDM_PREPARE:
            return Prepare((MIDIHDR*)param1, param2);
        case MIDM_UNPREPARE:
            return Unprepare((MIDIHDR*)param1, param2);
        default:
            break;
    }
    if (port == NULL) return MMSYSERR_INVALHANDLE;
    switch (msg) {
        case MIDM_CLOSE:
            return CloseInput(port);
        case MIDM_ADDBUFFER:
            return AddBuffer(port, (MIDIHDR*)param1, param2);
        case MIDM_START:
            StartOrStop(port, TRUE);
            return MMSYSERR_NOERROR;
        case MIDM_STOP:
            StartOrStop(port, FALSE);
            return MMSYSERR_NOERROR;
        case MIDM_RESET:
            return ResetInput(port);
        default:
            return MMSYSERR_NOTSUPPORTED;
    }
}

// ---- output

// System-exclusive blocks go out on the port's own thread at the wire's speed (31,250 baud,
// 3,125 bytes a second), and come back through MOM_DONE when sent, as a real port's do: a
// block is still out for a while after midiOutLongMsg returns. A short message waits for
// the blocks before it.
enum { kChunk = 32, kChunkMs = 10 };

typedef struct {
    CRITICAL_SECTION lock;     // the connection and the queue
    CRITICAL_SECTION sending;  // held by the sender while it sends a block
    MIDIOPENDESC desc;
    DWORD flags;
    SOCKET sock;
    BYTE running;
    BOOL gone;
    MIDIHDR* queue;  // blocks not yet sent, oldest first
    volatile LONG abort;
    HANDLE sender;
    HANDLE wake;
    HANDLE stop;
} OutPort;

// The far end's close shows as a readable connection with nothing to read.
static BOOL FarEndGone(SOCKET s) {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(s, &readable);
    struct timeval now = {0, 0};
    if (select(0, &readable, NULL, NULL, &now) <= 0) return FALSE;
    char byte;
    return recv(s, &byte, 1, MSG_PEEK) <= 0;
}

static DWORD Send(OutPort* port, const char* bytes, int count) {
    EnterCriticalSection(&port->lock);
    if (!port->gone && FarEndGone(port->sock)) port->gone = TRUE;
    while (!port->gone && count > 0) {
        const int n = send(port->sock, bytes, count, 0);
        if (n <= 0) {
            port->gone = TRUE;
            break;
        }
        bytes += n;
        count -= n;
    }
    const BOOL gone = port->gone;
    LeaveCriticalSection(&port->lock);
    return gone ? MMSYSERR_NODRIVER : MMSYSERR_NOERROR;
}

static BOOL QueueEmpty(OutPort* port) {
    EnterCriticalSection(&port->lock);
    const BOOL empty = port->queue == NULL;
    LeaveCriticalSection(&port->lock);
    return empty;
}

static DWORD SendShort(OutPort* port, DWORD message) {
    char bytes[3] = {(char)(message & 0xFF), (char)((message >> 8) & 0xFF),
                     (char)((message >> 16) & 0xFF)};
    const BYTE first = (BYTE)bytes[0];
    int count;
    if (first >= 0x80) {
        const int data = DataCount(first);
        if (data < 0) return MMSYSERR_INVALPARAM;
        count = 1 + data;
        if (first < 0xF0)
            port->running = first;
        else if (first < 0xF8)
            port->running = 0;
    } else {
        if (port->running == 0) return MMSYSERR_INVALPARAM;
        count = DataCount(port->running);  // running status: data bytes only
    }
    while (!QueueEmpty(port)) Sleep(1);
    return Send(port, bytes, count);
}

// Sends the block at the wire's speed; false when a reset stopped it.
static BOOL SendPaced(OutPort* port, const MIDIHDR* header) {
    for (DWORD at = 0; at < header->dwBufferLength; at += kChunk) {
        if (port->abort) return FALSE;
        if (at > 0) Sleep(kChunkMs);
        const DWORD left = header->dwBufferLength - at;
        // A surface that is gone takes nothing: the block is done all the same.
        if (Send(port, header->lpData + at, (int)(left < kChunk ? left : kChunk)) !=
            MMSYSERR_NOERROR)
            return TRUE;
    }
    return TRUE;
}

static void BlockDone(OutPort* port, MIDIHDR* header) {
    header->dwFlags &= ~MHDR_INQUEUE;
    header->dwFlags |= MHDR_DONE;
    Notify(&port->desc, port->flags, MOM_DONE, (DWORD_PTR)header, 0);
}

static DWORD WINAPI SendBlocks(void* arg) {
    OutPort* port = (OutPort*)arg;
    HANDLE events[2] = {port->stop, port->wake};
    while (WaitForMultipleObjects(2, events, FALSE, INFINITE) == WAIT_OBJECT_0 + 1) {
        for (;;) {
            EnterCriticalSection(&port->sending);
            EnterCriticalSection(&port->lock);
            MIDIHDR* header = port->queue;
            LeaveCriticalSection(&port->lock);
            const BOOL sent = header != NULL && SendPaced(port, header);
            if (sent) {
                EnterCriticalSection(&port->lock);
                port->queue = header->lpNext;
                LeaveCriticalSection(&port->lock);
                BlockDone(port, header);
            }
            LeaveCriticalSection(&port->sending);
            if (!sent) break;
        }
    }
    return 0;
}

static DWORD SendLong(OutPort* port, MIDIHDR* header, DWORD_PTR size) {
    if (header == NULL || size < offsetof(MIDIHDR, dwOffset) || header->lpData == NULL)
        return MMSYSERR_INVALPARAM;
    if (!(header->dwFlags & MHDR_PREPARED)) return MIDIERR_UNPREPARED;
    if (header->dwFlags & MHDR_INQUEUE) return MIDIERR_STILLPLAYING;
    EnterCriticalSection(&port->lock);
    if (!port->gone && FarEndGone(port->sock)) port->gone = TRUE;
    const BOOL gone = port->gone;
    if (!gone) {
        header->dwFlags |= MHDR_INQUEUE;
        header->dwFlags &= ~MHDR_DONE;
        header->lpNext = NULL;
        MIDIHDR** tail = &port->queue;
        while (*tail != NULL) tail = &(*tail)->lpNext;
        *tail = header;
        port->running = 0;
    }
    LeaveCriticalSection(&port->lock);
    if (gone) return MMSYSERR_NODRIVER;
    SetEvent(port->wake);
    return MMSYSERR_NOERROR;
}

// Every block not yet sent comes back at once, the one going out cut short.
static DWORD ResetOutput(OutPort* port) {
    InterlockedExchange(&port->abort, 1);
    EnterCriticalSection(&port->sending);
    for (;;) {
        EnterCriticalSection(&port->lock);
        MIDIHDR* header = port->queue;
        if (header != NULL) port->queue = header->lpNext;
        LeaveCriticalSection(&port->lock);
        if (header == NULL) break;
        BlockDone(port, header);
    }
    InterlockedExchange(&port->abort, 0);
    LeaveCriticalSection(&port->sending);
    return MMSYSERR_NOERROR;
}

static DWORD OpenOutput(DWORD_PTR* instance, const MIDIOPENDESC* desc, DWORD flags) {
    if (instance == NULL || desc == NULL) return MMSYSERR_INVALPARAM;
    OutPort* port = (OutPort*)calloc(1, sizeof(OutPort));
    if (port == NULL) return MMSYSERR_NOMEM;
    port->desc = *desc;
    port->flags = flags;
    port->sock = Connect('O');
    if (port->sock == INVALID_SOCKET) {
        free(port);
        return MMSYSERR_NODRIVER;
    }
    InitializeCriticalSection(&port->lock);
    InitializeCriticalSection(&port->sending);
    port->wake = CreateEventW(NULL, FALSE, FALSE, NULL);
    port->stop = CreateEventW(NULL, TRUE, FALSE, NULL);
    if (port->wake != NULL && port->stop != NULL)
        port->sender = CreateThread(NULL, 0, SendBlocks, port, 0, NULL);
    if (port->sender == NULL) {
        Disconnect(port->sock);
        if (port->wake != NULL) CloseHandle(port->wake);
        if (port->stop != NULL) CloseHandle(port->stop);
        DeleteCriticalSection(&port->sending);
        DeleteCriticalSection(&port->lock);
        free(port);
        return MMSYSERR_NOMEM;
    }
    *instance = (DWORD_PTR)port;
    Notify(&port->desc, port->flags, MOM_OPEN, 0, 0);
    return MMSYSERR_NOERROR;
}

static DWORD CloseOutput(OutPort* port) {
    if (!QueueEmpty(port)) return MIDIERR_STILLPLAYING;
    SetEvent(port->stop);
    WaitForSingleObject(port->sender, INFINITE);
    CloseHandle(port->sender);
    CloseHandle(port->wake);
    CloseHandle(port->stop);
    shutdown(port->sock, SD_BOTH);
    Disconnect(port->sock);
    Notify(&port->desc, port->flags, MOM_CLOSE, 0, 0);
    DeleteCriticalSection(&port->sending);
    DeleteCriticalSection(&port->lock);
    free(port);
    return MMSYSERR_NOERROR;
}

DWORD WINAPI modMessage(UINT id, UINT msg, DWORD_PTR user, DWORD_PTR param1, DWORD_PTR param2) {
    OutPort* port = (OutPort*)user;
    switch (msg) {
        case DRVM_INIT:
        case DRVM_EXIT:
        case DRVM_ENABLE:
        case DRVM_DISABLE:
            return MMSYSERR_NOERROR;
        case MODM_GETNUMDEVS:
            return PortCount();
        case MODM_GETDEVCAPS: {
            if (id >= PortCount()) return MMSYSERR_BADDEVICEID;
            MIDIOUTCAPSW caps;
            memset(&caps, 0, sizeof caps);
            caps.wMid = 0xFF;
            caps.wPid = 2;
            caps.vDriverVersion = 0x0100;
            caps.wTechnology = MOD_MIDIPORT;
            caps.wChannelMask = 0xFFFF;
            PortName(caps.szPname);
            memcpy((void*)param1, &caps, param2 < sizeof caps ? param2 : sizeof caps);
            return MMSYSERR_NOERROR;
        }
        case MODM_OPEN:
            if (id >= PortCount()) return MMSYSERR_BADDEVICEID;
            return OpenOutput((DWORD_PTR*)user, (const MIDIOPENDESC*)param1, (DWORD)param2);
        case MODM_PREPARE:
            return Prepare((MIDIHDR*)param1, param2);
        case MODM_UNPREPARE:
            return Unprepare((MIDIHDR*)param1, param2);
        default:
            break;
    }
    if (port == NULL) return MMSYSERR_INVALHANDLE;
    switch (msg) {
        case MODM_CLOSE:
            return CloseOutput(port);
        case MODM_DATA:
            return SendShort(port, (DWORD)param1);
        case MODM_LONGDATA:
            return SendLong(port, (MIDIHDR*)param1, param2);
        case MODM_RESET:
            return ResetOutput(port);
        default:
            return MMSYSERR_NOTSUPPORTED;
    }
}

// ---- the installable driver

LRESULT CALLBACK DriverProc(DWORD_PTR id, HDRVR driver, UINT msg, LPARAM param1, LPARAM param2) {
    switch (msg) {
        case DRV_LOAD:
        case DRV_FREE:
        case DRV_OPEN:
        case DRV_CLOSE:
        case DRV_ENABLE:
        case DRV_DISABLE:
            return 1;
        case DRV_QUERYCONFIGURE:
            return 0;
        case DRV_CONFIGURE:
            return DRVCNF_OK;
        case DRV_INSTALL:
        case DRV_REMOVE:
            return DRVCNF_RESTART;
        default:
            return DefDriverProc(id, driver, msg, param1, param2);
    }
}

// ---- mmdevapi's audio driver functions: no audio endpoint

int WINAPI GetPriority(void) {
    return 3;  // preferred: the only driver the tests' prefix names
}

HRESULT WINAPI GetEndpointIDs(int flow, WCHAR*** ids, GUID** guids, UINT* count,
                              UINT* default_index) {
    (void)flow;
    *ids = NULL;
    *guids = NULL;
    *count = 0;
    *default_index = 0;
    return S_OK;
}

HRESULT WINAPI GetAudioEndpoint(void* key, void* device, void** client) {
    (void)key;
    (void)device;
    if (client != NULL) *client = NULL;
    return E_NOTIMPL;
}

HRESULT WINAPI GetAudioSessionManager(void* device, void** manager) {
    (void)device;
    if (manager != NULL) *manager = NULL;
    return E_NOTIMPL;
}
