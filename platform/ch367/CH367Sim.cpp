// CH367Sim.cpp - simulated CH36x bridges holding light-source cards.
#include "CH367Sim.h"

#include <string.h>

namespace {

// Registers of the card that the simulator gives a meaning of its own.
const ULONG kRegBoardType = 3;
const ULONG kRegInputsLow = 66;
const ULONG kRegInputsHigh = 67;

const ULONG kConfigDeviceIdLow = 2;
const ULONG_PTR kFirstIoBase = 0xD000; // slot n's window starts at 0xD000 + 0x100 * n

struct Card
{
	bool bPresent;
	bool bOpen;
	bool bLiveInputs; // inputs follow the clock (the untouched default card)
	UCHAR abyConfig[256];
	UCHAR abyRegister[CH367SIM_WINDOW];
	// faults
	bool bFailBaseFetch;
	bool bFailConfigRead;
	ULONG nFailOpenIn; // opens to go before the failing one, plus one; 0: none
	bool abFailRead[CH367SIM_WINDOW];
	bool abFailWrite[CH367SIM_WINDOW];
};

Card g_aCard[CH367SIM_SLOTS];
ULONG g_nFailTransferIn; // transfers to go before the failing one, plus one; 0: none
bool g_bControlled;      // a control call has been made

CH367SimCall g_aLog[CH367SIM_LOG_MAX];
ULONG g_nLogTotal; // calls logged since the last clear

ULONG_PTR IoBaseOf(ULONG index)
{
	return kFirstIoBase + 0x100 * index;
}

void InsertCard(ULONG index, UCHAR configByte, UCHAR boardType)
{
	Card& card = g_aCard[index];
	memset(&card, 0, sizeof(card));
	card.bPresent = true;
	// WCH's vendor ID 0x1C00; the Device ID's low byte is the configuration byte.
	card.abyConfig[0] = 0x00;
	card.abyConfig[1] = 0x1C;
	card.abyConfig[kConfigDeviceIdLow] = configByte;
	card.abyConfig[3] = 0x58;
	card.abyRegister[kRegBoardType] = boardType;
}

struct DefaultSetup
{
	DefaultSetup()
	{
		InsertCard(0, 0x31, 1);
		g_aCard[0].bLiveInputs = true;
	}
} g_defaultSetup;

// Every control call ends the untouched default.
void TakeControl()
{
	if (g_bControlled)
		return;
	g_bControlled = true;
	for (Card& card : g_aCard)
		card.bLiveInputs = false;
}

Card* Slot(ULONG index)
{
	return index < CH367SIM_SLOTS ? &g_aCard[index] : NULL;
}

Card* PresentCard(ULONG index)
{
	Card* pCard = Slot(index);
	return pCard != NULL && pCard->bPresent ? pCard : NULL;
}

Card* OpenCard(ULONG index)
{
	Card* pCard = PresentCard(index);
	return pCard != NULL && pCard->bOpen ? pCard : NULL;
}

BOOL Log(ULONG kind, ULONG index, ULONG_PTR address, ULONG value, BOOL result)
{
	CH367SimCall& call = g_aLog[g_nLogTotal % CH367SIM_LOG_MAX];
	call.kind = kind;
	call.index = index;
	call.address = address;
	call.value = value;
	call.result = result;
	g_nLogTotal++;
	return result;
}

// Counts a countdown fault down; true when it strikes now.
bool Strikes(ULONG& nIn)
{
	if (nIn == 0)
		return false;
	return --nIn == 0;
}

// The register offset of an absolute address within the card's window, or -1.
long WindowOffset(ULONG index, PVOID address)
{
	const ULONG_PTR ulAddress = reinterpret_cast<ULONG_PTR>(address);
	const ULONG_PTR ulBase = IoBaseOf(index);
	if (ulAddress < ulBase || ulAddress - ulBase >= CH367SIM_WINDOW)
		return -1;
	return static_cast<long>(ulAddress - ulBase);
}

UCHAR ReadRegister(const Card& card, ULONG offset)
{
	if (card.bLiveInputs && (offset == kRegInputsLow || offset == kRegInputsHigh))
	{
		const USHORT nInputs = static_cast<USHORT>(1U << ((GetTickCount64() / 250) % 16));
		return static_cast<UCHAR>(offset == kRegInputsLow ? nInputs : nInputs >> 8);
	}
	return card.abyRegister[offset];
}

} // namespace

/////////////////////////////////////////////////////////////////////////////
// Bridge functions

HANDLE WINAPI CH367Sim_BridgeOpen(ULONG index, BOOL enableMemory, BOOL enableInterrupt, UCHAR interruptMode)
{
	const ULONG nArguments = (enableMemory ? 1U : 0U) | (enableInterrupt ? 2U : 0U) | (ULONG(interruptMode) << 8);
	Card* pCard = PresentCard(index);
	if (pCard == NULL || Strikes(pCard->nFailOpenIn))
	{
		Log(CH367SIM_OPEN, index, 0, nArguments, FALSE);
		return INVALID_HANDLE_VALUE;
	}
	pCard->bOpen = true;
	Log(CH367SIM_OPEN, index, 0, nArguments, TRUE);
	return reinterpret_cast<HANDLE>(0x1000 + ULONG_PTR(index));
}

VOID WINAPI CH367Sim_BridgeClose(ULONG index)
{
	Card* pCard = OpenCard(index);
	if (pCard != NULL)
		pCard->bOpen = false;
	Log(CH367SIM_CLOSE, index, 0, 0, pCard != NULL);
}

BOOL WINAPI CH367Sim_BridgeReadConfig(ULONG index, PVOID offset, PUCHAR value)
{
	const ULONG_PTR ulOffset = reinterpret_cast<ULONG_PTR>(offset);
	Card* pCard = OpenCard(index);
	if (pCard == NULL || pCard->bFailConfigRead || ulOffset >= sizeof(pCard->abyConfig))
		return Log(CH367SIM_READ_CONFIG, index, ulOffset, 0, FALSE);
	*value = pCard->abyConfig[ulOffset];
	return Log(CH367SIM_READ_CONFIG, index, ulOffset, *value, TRUE);
}

BOOL WINAPI CH367Sim_BridgeGetIoBase(ULONG index, PVOID* ioBase)
{
	Card* pCard = OpenCard(index);
	if (pCard == NULL || pCard->bFailBaseFetch)
		return Log(CH367SIM_GET_IO_BASE, index, 0, 0, FALSE);
	*ioBase = reinterpret_cast<PVOID>(IoBaseOf(index));
	return Log(CH367SIM_GET_IO_BASE, index, IoBaseOf(index), 0, TRUE);
}

BOOL WINAPI CH367Sim_BridgeReadIo(ULONG index, PVOID address, PUCHAR value)
{
	const ULONG_PTR ulAddress = reinterpret_cast<ULONG_PTR>(address);
	const bool bStrikes = Strikes(g_nFailTransferIn);
	Card* pCard = OpenCard(index);
	const long nOffset = pCard != NULL ? WindowOffset(index, address) : -1;
	if (nOffset < 0 || bStrikes || pCard->abFailRead[nOffset])
		return Log(CH367SIM_READ_IO, index, ulAddress, 0, FALSE);
	*value = ReadRegister(*pCard, static_cast<ULONG>(nOffset));
	return Log(CH367SIM_READ_IO, index, ulAddress, *value, TRUE);
}

BOOL WINAPI CH367Sim_BridgeWriteIo(ULONG index, PVOID address, UCHAR value)
{
	const ULONG_PTR ulAddress = reinterpret_cast<ULONG_PTR>(address);
	const bool bStrikes = Strikes(g_nFailTransferIn);
	Card* pCard = OpenCard(index);
	const long nOffset = pCard != NULL ? WindowOffset(index, address) : -1;
	if (nOffset < 0 || bStrikes || pCard->abFailWrite[nOffset])
		return Log(CH367SIM_WRITE_IO, index, ulAddress, value, FALSE);
	if (nOffset != static_cast<long>(kRegInputsLow) && nOffset != static_cast<long>(kRegInputsHigh))
		pCard->abyRegister[nOffset] = value;
	return Log(CH367SIM_WRITE_IO, index, ulAddress, value, TRUE);
}

/////////////////////////////////////////////////////////////////////////////
// Slots and cards

void WINAPI CH367Sim_Reset(void)
{
	TakeControl();
	memset(g_aCard, 0, sizeof(g_aCard));
	g_nFailTransferIn = 0;
	g_nLogTotal = 0;
}

BOOL WINAPI CH367Sim_AddCard(ULONG index, UCHAR configByte, UCHAR boardType)
{
	TakeControl();
	if (Slot(index) == NULL)
		return FALSE;
	InsertCard(index, configByte, boardType);
	return TRUE;
}

BOOL WINAPI CH367Sim_RemoveCard(ULONG index)
{
	TakeControl();
	Card* pCard = PresentCard(index);
	if (pCard == NULL)
		return FALSE;
	memset(pCard, 0, sizeof(*pCard));
	return TRUE;
}

BOOL WINAPI CH367Sim_SetConfigByte(ULONG index, UCHAR value)
{
	TakeControl();
	Card* pCard = PresentCard(index);
	if (pCard == NULL)
		return FALSE;
	pCard->abyConfig[kConfigDeviceIdLow] = value;
	return TRUE;
}

BOOL WINAPI CH367Sim_SetBoardType(ULONG index, UCHAR value)
{
	return CH367Sim_SetRegister(index, kRegBoardType, value);
}

BOOL WINAPI CH367Sim_SetRegister(ULONG index, ULONG offset, UCHAR value)
{
	TakeControl();
	Card* pCard = PresentCard(index);
	if (pCard == NULL || offset >= CH367SIM_WINDOW)
		return FALSE;
	pCard->abyRegister[offset] = value;
	return TRUE;
}

BOOL WINAPI CH367Sim_GetRegister(ULONG index, ULONG offset, PUCHAR value)
{
	TakeControl();
	Card* pCard = PresentCard(index);
	if (pCard == NULL || offset >= CH367SIM_WINDOW)
		return FALSE;
	*value = pCard->abyRegister[offset];
	return TRUE;
}

BOOL WINAPI CH367Sim_SetInputs(ULONG index, USHORT lines)
{
	return CH367Sim_SetRegister(index, kRegInputsLow, static_cast<UCHAR>(lines))
		&& CH367Sim_SetRegister(index, kRegInputsHigh, static_cast<UCHAR>(lines >> 8));
}

BOOL WINAPI CH367Sim_IsOpen(ULONG index)
{
	TakeControl();
	return OpenCard(index) != NULL;
}

ULONG_PTR WINAPI CH367Sim_GetIoBase(ULONG index)
{
	TakeControl();
	return PresentCard(index) != NULL ? IoBaseOf(index) : 0;
}

/////////////////////////////////////////////////////////////////////////////
// Faults

void WINAPI CH367Sim_FailBaseFetch(ULONG index, BOOL fail)
{
	TakeControl();
	if (Card* pCard = PresentCard(index))
		pCard->bFailBaseFetch = fail != FALSE;
}

void WINAPI CH367Sim_FailConfigRead(ULONG index, BOOL fail)
{
	TakeControl();
	if (Card* pCard = PresentCard(index))
		pCard->bFailConfigRead = fail != FALSE;
}

void WINAPI CH367Sim_FailOpen(ULONG index, ULONG nth)
{
	TakeControl();
	if (Card* pCard = PresentCard(index))
		pCard->nFailOpenIn = nth;
}

void WINAPI CH367Sim_FailTransfer(ULONG nth)
{
	TakeControl();
	g_nFailTransferIn = nth;
}

void WINAPI CH367Sim_FailRegister(ULONG index, ULONG offset, BOOL reads, BOOL writes)
{
	TakeControl();
	Card* pCard = PresentCard(index);
	if (pCard == NULL || offset >= CH367SIM_WINDOW)
		return;
	pCard->abFailRead[offset] = reads != FALSE;
	pCard->abFailWrite[offset] = writes != FALSE;
}

void WINAPI CH367Sim_ClearFaults(void)
{
	TakeControl();
	g_nFailTransferIn = 0;
	for (Card& card : g_aCard)
	{
		card.bFailBaseFetch = false;
		card.bFailConfigRead = false;
		card.nFailOpenIn = 0;
		memset(card.abFailRead, 0, sizeof(card.abFailRead));
		memset(card.abFailWrite, 0, sizeof(card.abFailWrite));
	}
}

/////////////////////////////////////////////////////////////////////////////
// Log

ULONG WINAPI CH367Sim_LogCount(void)
{
	TakeControl();
	return g_nLogTotal < CH367SIM_LOG_MAX ? g_nLogTotal : CH367SIM_LOG_MAX;
}

BOOL WINAPI CH367Sim_LogEntry(ULONG i, CH367SimCall* call)
{
	const ULONG nCount = CH367Sim_LogCount();
	if (i >= nCount)
		return FALSE;
	*call = g_aLog[(g_nLogTotal - nCount + i) % CH367SIM_LOG_MAX];
	return TRUE;
}

void WINAPI CH367Sim_ClearLog(void)
{
	TakeControl();
	g_nLogTotal = 0;
}
