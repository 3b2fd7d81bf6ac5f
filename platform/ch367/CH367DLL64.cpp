// CH367DLL64.cpp - stand-in for WCH's bridge library: the six bridge functions,
// served by the simulated bridges of CH367Sim.dll. On a machine with a card the
// chip maker's CH367DLL64.dll takes this module's place.
#include "CH367DLL64.h"
#include "CH367Sim.h"

HANDLE WINAPI CH367mOpenDevice(ULONG iIndex, BOOL iEnableMemory, BOOL iEnableInterrupt, UCHAR iInterruptMode)
{
	return CH367Sim_BridgeOpen(iIndex, iEnableMemory, iEnableInterrupt, iInterruptMode);
}

VOID WINAPI CH367mCloseDevice(ULONG iIndex)
{
	CH367Sim_BridgeClose(iIndex);
}

BOOL WINAPI CH367mReadConfig(ULONG iIndex, PVOID iOffset, PUCHAR oByte)
{
	return CH367Sim_BridgeReadConfig(iIndex, iOffset, oByte);
}

BOOL WINAPI CH367mGetIoBaseAddr(ULONG iIndex, PVOID* oIoBaseAddr)
{
	return CH367Sim_BridgeGetIoBase(iIndex, oIoBaseAddr);
}

BOOL WINAPI CH367mReadIoByte(ULONG iIndex, PVOID iAddr, PUCHAR oByte)
{
	return CH367Sim_BridgeReadIo(iIndex, iAddr, oByte);
}

BOOL WINAPI CH367mWriteIoByte(ULONG iIndex, PVOID iAddr, UCHAR iByte)
{
	return CH367Sim_BridgeWriteIo(iIndex, iAddr, iByte);
}
