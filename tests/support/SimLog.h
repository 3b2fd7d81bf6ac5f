// SimLog.h - the simulator's log of bridge calls as tables that tests compare.
#pragma once

#include <windows.h>

#include <CH367Sim.h>

#include <ostream>
#include <vector>

// One I/O byte transfer: a read or write of register nReg (the offset in the
// card's window), the byte read or written, and whether the bridge reported success.
struct Transfer
{
	char cOp; // 'R' or 'W'
	ULONG nReg;
	UCHAR byValue;
	bool bOk;
};

inline Transfer R(ULONG nReg, UCHAR byValue) { return { 'R', nReg, byValue, true }; }
inline Transfer W(ULONG nReg, UCHAR byValue) { return { 'W', nReg, byValue, true }; }
inline Transfer RFail(ULONG nReg) { return { 'R', nReg, 0, false }; }
inline Transfer WFail(ULONG nReg, UCHAR byValue) { return { 'W', nReg, byValue, false }; }

// The transfer as the log shows it when the bridge fails it.
inline Transfer Failed(const Transfer& t) { return t.cOp == 'R' ? RFail(t.nReg) : WFail(t.nReg, t.byValue); }

bool operator==(const Transfer& a, const Transfer& b);
void PrintTo(const Transfer& t, std::ostream* os);

// Every bridge call in the log, oldest first.
std::vector<CH367SimCall> LoggedCalls();

// The I/O transfers in the log that name slot nSlot, as registers of its card.
std::vector<Transfer> LoggedTransfers(ULONG nSlot);

bool operator==(const CH367SimCall& a, const CH367SimCall& b);
void PrintTo(const CH367SimCall& call, std::ostream* os);

// A call as a test states it.
inline CH367SimCall Call(ULONG kind, ULONG index, ULONG_PTR address, ULONG value, BOOL result)
{
	return { kind, index, address, value, result };
}

// The arguments that every open of a bridge passes: no memory space, interrupt on, mode 0.
const ULONG OPEN_ARGUMENTS = 0x2;

// The value of one register of a simulated card.
UCHAR SimRegister(ULONG nSlot, ULONG nReg);
