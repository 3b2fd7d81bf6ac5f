// SimLog.cpp - the simulator's log of bridge calls as tables that tests compare.
#include "SimLog.h"

#include <iomanip>

bool operator==(const Transfer& a, const Transfer& b)
{
	return a.cOp == b.cOp && a.nReg == b.nReg && a.byValue == b.byValue && a.bOk == b.bOk;
}

void PrintTo(const Transfer& t, std::ostream* os)
{
	*os << (t.bOk ? "" : "failed ") << (t.cOp == 'R' ? "read " : "write ") << t.nReg
	    << " = 0x" << std::hex << std::setw(2) << std::setfill('0') << unsigned(t.byValue) << std::dec;
}

std::vector<CH367SimCall> LoggedCalls()
{
	std::vector<CH367SimCall> calls(CH367Sim_LogCount());
	for (ULONG i = 0; i < calls.size(); i++)
		CH367Sim_LogEntry(i, &calls[i]);
	return calls;
}

std::vector<Transfer> LoggedTransfers(ULONG nSlot)
{
	const ULONG_PTR ulBase = CH367Sim_GetIoBase(nSlot);
	std::vector<Transfer> transfers;
	for (const CH367SimCall& call : LoggedCalls())
	{
		if (call.index != nSlot || (call.kind != CH367SIM_READ_IO && call.kind != CH367SIM_WRITE_IO))
			continue;
		transfers.push_back({ call.kind == CH367SIM_READ_IO ? 'R' : 'W', ULONG(call.address - ulBase),
		                      UCHAR(call.value), call.result != FALSE });
	}
	return transfers;
}

bool operator==(const CH367SimCall& a, const CH367SimCall& b)
{
	return a.kind == b.kind && a.index == b.index && a.address == b.address && a.value == b.value
	    && (a.result != FALSE) == (b.result != FALSE);
}

void PrintTo(const CH367SimCall& call, std::ostream* os)
{
	static const char* const s_apszKind[] = { "?", "open", "close", "read-config", "get-io-base", "read-io", "write-io" };
	*os << (call.kind < 7 ? s_apszKind[call.kind] : "?") << "(index " << call.index << ", address 0x" << std::hex
	    << call.address << ", value 0x" << call.value << std::dec << ") -> " << (call.result ? "TRUE" : "FALSE");
}

UCHAR SimRegister(ULONG nSlot, ULONG nReg)
{
	UCHAR byValue = 0;
	CH367Sim_GetRegister(nSlot, nReg, &byValue);
	return byValue;
}
