// CH367Sim.h - simulated CH36x bridges and light-source cards (CH367Sim.dll).
//
// The simulator holds 16 bridge slots, 0 to 15, each empty or holding a card:
// the card's PCI configuration space (byte 2 is the low byte of its Device ID),
// its own I/O base with a 256-byte register window that overlaps no other card's,
// whether the bridge is open, and the card's byte registers. Outputs read back
// what was written; the input registers (66, 67) come from the card's side and
// ignore writes from the host.
//
// Untouched, it simulates one card in slot 0 with configuration byte 0x31 and
// board type 1, whose inputs change over time (a lit line walks across the 16
// inputs). The first control call below ends that: from then on the inputs
// change only when a control call sets them.
//
// The stand-in CH367DLL64.dll serves the six bridge functions from here; the
// control interface is for tests and tools only. Calls are not synchronised:
// callers serialise them, as they do for the bridge library.
#pragma once

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

#define CH367SIM_SLOTS   16  // bridge indexes 0 to 15
#define CH367SIM_WINDOW  256 // bytes in a card's register window
#define CH367SIM_LOG_MAX 65536 // newest bridge calls that the log holds

// One bridge call, as the log records it.
enum CH367SimCallKind
{
	CH367SIM_OPEN = 1,        // CH367mOpenDevice: value = memory | interrupt << 1 | mode << 8
	CH367SIM_CLOSE = 2,       // CH367mCloseDevice: result TRUE when the bridge was open
	CH367SIM_READ_CONFIG = 3, // CH367mReadConfig: address = offset, value = byte read
	CH367SIM_GET_IO_BASE = 4, // CH367mGetIoBaseAddr: address = base stored
	CH367SIM_READ_IO = 5,     // CH367mReadIoByte: address, value = byte read
	CH367SIM_WRITE_IO = 6,    // CH367mWriteIoByte: address, value = byte written
};

typedef struct CH367SimCall
{
	ULONG kind;        // CH367SimCallKind
	ULONG index;       // bridge index as passed
	ULONG_PTR address; // see CH367SimCallKind; 0 where the call has none
	ULONG value;       // see CH367SimCallKind; 0 where a read failed
	BOOL result;       // what the call returned (TRUE for an open that gave a handle)
} CH367SimCall;

// Slots and cards. Functions that name a slot return FALSE for an index above 15
// or, except CH367Sim_AddCard, for an empty slot.
void WINAPI CH367Sim_Reset(void); // every slot empty, no fault, empty log
BOOL WINAPI CH367Sim_AddCard(ULONG index, UCHAR configByte, UCHAR boardType); // a new card, closed, registers 0
BOOL WINAPI CH367Sim_RemoveCard(ULONG index);
BOOL WINAPI CH367Sim_SetConfigByte(ULONG index, UCHAR value);  // configuration byte at offset 2
BOOL WINAPI CH367Sim_SetBoardType(ULONG index, UCHAR value);   // register 3
BOOL WINAPI CH367Sim_SetRegister(ULONG index, ULONG offset, UCHAR value); // any register, inputs too
BOOL WINAPI CH367Sim_GetRegister(ULONG index, ULONG offset, PUCHAR value);
BOOL WINAPI CH367Sim_SetInputs(ULONG index, USHORT lines); // bit n: input n
BOOL WINAPI CH367Sim_IsOpen(ULONG index);
ULONG_PTR WINAPI CH367Sim_GetIoBase(ULONG index); // 0 for an empty slot

// Faults. Each stays until it has struck or is cleared, except where noted.
void WINAPI CH367Sim_FailBaseFetch(ULONG index, BOOL fail);  // every base fetch of the slot fails
void WINAPI CH367Sim_FailConfigRead(ULONG index, BOOL fail); // every configuration read fails
void WINAPI CH367Sim_FailOpen(ULONG index, ULONG nth);       // the nth open of the slot from now fails (1: the next); 0 clears
void WINAPI CH367Sim_FailTransfer(ULONG nth);                // the nth I/O byte transfer from now, on any slot, fails; 0 clears
void WINAPI CH367Sim_FailRegister(ULONG index, ULONG offset, BOOL reads, BOOL writes); // reads and/or writes of a register fail
void WINAPI CH367Sim_ClearFaults(void);

// The log of bridge calls, oldest first; the control calls are not logged.
ULONG WINAPI CH367Sim_LogCount(void);
BOOL WINAPI CH367Sim_LogEntry(ULONG i, CH367SimCall* call);
void WINAPI CH367Sim_ClearLog(void);

// The bridge functions, as the stand-in CH367DLL64.dll passes them on.
HANDLE WINAPI CH367Sim_BridgeOpen(ULONG index, BOOL enableMemory, BOOL enableInterrupt, UCHAR interruptMode);
VOID WINAPI CH367Sim_BridgeClose(ULONG index);
BOOL WINAPI CH367Sim_BridgeReadConfig(ULONG index, PVOID offset, PUCHAR value);
BOOL WINAPI CH367Sim_BridgeGetIoBase(ULONG index, PVOID* ioBase);
BOOL WINAPI CH367Sim_BridgeReadIo(ULONG index, PVOID address, PUCHAR value);
BOOL WINAPI CH367Sim_BridgeWriteIo(ULONG index, PVOID address, UCHAR value);

#ifdef __cplusplus
}
#endif
