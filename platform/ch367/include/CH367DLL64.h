// CH367DLL64.h - the six functions of WCH's CH36x bridge library CH367DLL64.dll
// that the card access library calls. A bridge is named by its index, 0 to 15.
#pragma once

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

// Opens the bridge; INVALID_HANDLE_VALUE when it cannot be opened (any index above 15).
HANDLE WINAPI CH367mOpenDevice(ULONG iIndex, BOOL iEnableMemory, BOOL iEnableInterrupt, UCHAR iInterruptMode);

// Closes the bridge.
VOID WINAPI CH367mCloseDevice(ULONG iIndex);

// Reads one byte of the bridge's PCI configuration space at iOffset.
BOOL WINAPI CH367mReadConfig(ULONG iIndex, PVOID iOffset, PUCHAR oByte);

// Stores the bridge's I/O base address through oIoBaseAddr; stores nothing when it fails.
BOOL WINAPI CH367mGetIoBaseAddr(ULONG iIndex, PVOID* oIoBaseAddr);

// Reads one byte of I/O space at the absolute address iAddr; stores it only on success.
BOOL WINAPI CH367mReadIoByte(ULONG iIndex, PVOID iAddr, PUCHAR oByte);

// Writes one byte of I/O space at the absolute address iAddr.
BOOL WINAPI CH367mWriteIoByte(ULONG iIndex, PVOID iAddr, UCHAR iByte);

#ifdef __cplusplus
}
#endif
